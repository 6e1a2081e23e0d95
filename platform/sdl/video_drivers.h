// Which of SDL's video drivers the program may use. Left to itself, SDL falls
// back to drivers that draw into memory when no display opens, and the
// program would then run on with no window at all; so unless the user names
// drivers (SDL_VIDEODRIVER), only those of a display the environment names
// are tried: X11 for DISPLAY, Wayland for WAYLAND_DISPLAY, in that order.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct VideoDriverChoice {
  // For SDL's driver hint; nothing leaves the user's SDL_VIDEODRIVER to SDL.
  std::optional<std::string> drivers;
  // Set when there is no display to try at all.
  std::string problem;
};

// `environment` gives a variable's value, or null when it is not set.
VideoDriverChoice ChooseVideoDrivers(const std::function<const char*(const char*)>& environment);

// What was tried, for the message when no display could be opened:
// "DISPLAY=:0", "DISPLAY is not set", with WAYLAND_DISPLAY when set.
std::string DisplaysNamed(const std::function<const char*(const char*)>& environment);
