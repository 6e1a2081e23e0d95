// The driver choice and its message.
#include "platform/sdl/video_drivers.h"

namespace {

// A variable set to an empty string counts as unset, and the value is copied out of the
// environment's buffer.
std::optional<std::string> Value(const std::function<const char*(const char*)>& environment,
                                 const char* name) {
  const char* value = environment(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

VideoDriverChoice ChooseVideoDrivers(const std::function<const char*(const char*)>& environment) {
  // Both fields stay empty here; with no display `drivers` is empty too, so only `problem` tells
  // the two apart.
  if (Value(environment, "SDL_VIDEODRIVER")) return {};
  std::string drivers;
  if (Value(environment, "DISPLAY")) drivers = "x11";
  // Both variables set give "x11,wayland"; WAYLAND_DISPLAY alone gives "wayland", without a
  // leading comma.
  if (Value(environment, "WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) return {std::nullopt, "neither DISPLAY nor WAYLAND_DISPLAY is set"};
  return {drivers, ""};
}

std::string DisplaysNamed(const std::function<const char*(const char*)>& environment) {
  const auto x11 = Value(environment, "DISPLAY");
  // An empty DISPLAY also reads as "not set".
  std::string named = x11 ? "DISPLAY=" + *x11 : "DISPLAY is not set";
  if (const auto wayland = Value(environment, "WAYLAND_DISPLAY")) {
    named += ", WAYLAND_DISPLAY=" + *wayland;
  }
  return named;
}
