// The program's command line. With no arguments, or with -window, it is the
// window program. With the options of the screen saver hosts' convention it
// draws in a window the host made: -window-id ID, or -root, which takes the
// window named by XSCREENSAVER_WINDOW, or the root window when that is not
// set. On Wayland, --background and --overlay draw on every output, below
// the windows or above them. Every option takes one leading dash or two.
// Parsed without side effects, so that every argument and its complaint can
// be tested.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A host's X window to draw in.
struct HostWindow {
  // Nothing for the root window of the display's default screen.
  std::optional<std::uint32_t> id;
  // Where the ID came from, for messages: "-window-id" (as written on the
  // command line) or "XSCREENSAVER_WINDOW"; empty for the root window.
  std::string origin;

  bool operator==(const HostWindow&) const = default;
};

// A surface on every output, on a layer of the desktop: the background,
// below every window, or the overlay, above them all, which any input ends.
enum class ScreenLayer { kBackground, kOverlay };

struct ProgramOptions {
  // Nothing: the program's own window, as with no arguments.
  std::optional<HostWindow> host = std::nullopt;
  // Set instead of a host for --background or --overlay.
  std::optional<ScreenLayer> layer = std::nullopt;

  bool operator==(const ProgramOptions&) const = default;
};

struct ProgramHelp {};

// The options, or a request for help.
using ProgramArguments = std::variant<ProgramOptions, ProgramHelp>;

// `environment` gives a variable's value, or null when it is not set. A bad
// argument, or a bad XSCREENSAVER_WINDOW where it is read, throws
// UsageError (platform/messages/usage_error.h), one line saying what is
// wrong.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments,
                                       const std::function<const char*(const char*)>& environment);

// An X window ID: hexadecimal after 0x (or 0X), or decimal; at most 32 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

extern const char* const kProgramUsage;
