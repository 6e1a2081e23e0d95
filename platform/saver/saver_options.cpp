// Parsing of the program's command line: the hosts' options, each with one
// dash or two, the ones hosts pass that change nothing here, and one line
// for each kind of bad argument, the argument in it made printable.
#include "platform/saver/saver_options.h"

#include <charconv>
#include <initializer_list>

#include "platform/messages/printable_text.h"
#include "platform/messages/usage_error.h"

const char* const kProgramUsage =
    "usage: pelimor [-window]\n"
    "       pelimor -window-id ID [option...]\n"
    "       pelimor -root [option...]\n"
    "       pelimor --background | --overlay\n"
    "       pelimor --help\n"
    "\n"
    "With no arguments, or with -window, opens the program's own maximized\n"
    "window and draws a pass of the figure in it every two seconds; Enter ends\n"
    "it. It opens on Wayland when WAYLAND_DISPLAY names a running compositor,\n"
    "on X11 otherwise; PELIMOR_DISPLAY=x11 or PELIMOR_DISPLAY=wayland forces one.\n"
    "As a screen saver it draws the same passes in a window that a screen\n"
    "saver host has made, which it never moves, resizes or takes input from:\n"
    "  -window-id ID  the X window ID, hexadecimal after 0x or decimal\n"
    "  -root          the window whose ID is in XSCREENSAVER_WINDOW, or the root\n"
    "                 window when that is not set; -window-id wins over -root\n"
    "Accepted and ignored, since hosts pass them: -install, -noinstall,\n"
    "-visual V, -mono, -pair, -fps, -no-fps. On a Wayland compositor with the\n"
    "layer shell (sway and other wlroots compositors, KDE Plasma):\n"
    "  --background   draws on every output, below all windows (a live\n"
    "                 wallpaper); takes no input\n"
    "  --overlay      draws on every output, above all windows, and ends at\n"
    "                 the first key, button or pointer motion (an idle screen\n"
    "                 saver for swayidle; it locks nothing)\n"
    "Every option may be written with one leading dash or two. SIGTERM, SIGINT\n"
    "and SIGHUP end it at once.\n"
    "\n"
    "Exit status: 0 when ended by Enter, by closing the window, by one of those\n"
    "signals, by the host destroying its window, or by input to --overlay, and\n"
    "after --help; 1 when the display cannot be opened or is lost, the ID names\n"
    "no window, the compositor offers no layer shell for --background or\n"
    "--overlay, memory runs out, or standard output cannot be written; 2 on an\n"
    "unknown option, a missing or malformed ID, or options that cannot go\n"
    "together.\n";

namespace {

constexpr const char* kWindowVariable = "XSCREENSAVER_WINDOW";

// "--name" and "-name" are the same option; anything else is no option.
std::optional<std::string_view> OptionName(std::string_view argument) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return std::nullopt;
  return argument;
}

bool IsIgnored(std::string_view name) {
  for (const std::string_view ignored :
       {"-install", "-noinstall", "-mono", "-pair", "-fps", "-no-fps"}) {
    if (name == ignored) return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars alone would take a sign, and a prefix inside the digits.
  if (text.empty() || text.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF"
                                                        : "0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments,
                                       const std::function<const char*(const char*)>& environment) {
  std::optional<HostWindow> windowId;
  bool root = false;
  // The first layer option, as written, for the complaint about a second.
  std::optional<ScreenLayer> layer;
  std::string layerOption;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto name = OptionName(argument);
    const auto shown = [&argument] { return PrintableText(argument); };
    if (!name) throw UsageError({"unexpected argument '", shown(), "' (see --help)"});
    if (*name == "-help" || *name == "-h") return ProgramHelp{};
    if (*name == "-window-id") {
      if (i + 1 == arguments.size()) throw UsageError({shown(), " needs a window ID (see --help)"});
      const std::string& value = arguments[++i];
      const auto id = ParseWindowId(value);
      if (!id) {
        throw UsageError({shown(), " takes a window ID, hexadecimal after 0x or decimal, not '",
                          PrintableText(value), "'"});
      }
      windowId = HostWindow{*id, argument};
    } else if (*name == "-root") {
      root = true;
    } else if (*name == "-background" || *name == "-overlay") {
      const ScreenLayer named =
          *name == "-background" ? ScreenLayer::kBackground : ScreenLayer::kOverlay;
      if (layer && *layer != named) {
        throw UsageError({layerOption, " and ", argument, " cannot go together (see --help)"});
      }
      layer = named;
      layerOption = argument;
    } else if (*name == "-visual") {
      if (i + 1 == arguments.size()) throw UsageError({shown(), " needs a value (see --help)"});
      ++i;
    } else if (*name != "-window" && !IsIgnored(*name)) {
      throw UsageError({"unknown option '", shown(), "' (see --help)"});
    }
  }
  if (layer && (windowId || root)) {
    throw UsageError({layerOption, " draws on Wayland's outputs and cannot go with ",
                      windowId ? std::string_view(windowId->origin) : "-root",
                      ", an X window (see --help)"});
  }
  if (layer) return ProgramOptions{std::nullopt, layer};
  if (windowId) return ProgramOptions{windowId};
  if (!root) return ProgramOptions{};
  const char* const named = environment(kWindowVariable);
  if (named == nullptr || *named == '\0') return ProgramOptions{HostWindow{}};
  const auto id = ParseWindowId(named);
  if (!id) {
    throw UsageError({kWindowVariable, " holds no window ID: '", PrintableText(named),
                      "' (hexadecimal after 0x or decimal)"});
  }
  return ProgramOptions{HostWindow{*id, kWindowVariable}};
}
