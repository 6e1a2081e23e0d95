// The display order.
#include "platform/desktop/display_choice.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

using Environment = std::function<const char*(const char*)>;

// A variable set to an empty string counts as not set, the same as one the environment lacks.
bool Named(const Environment& environment, const char* variable) {
  const char* value = environment(variable);
  return value != nullptr && *value != '\0';
}

[[noreturn]] void NoDisplay(const std::string& why) {
  throw std::runtime_error("cannot open the display: " + why);
}

}  // namespace

std::optional<std::string> WaylandSocket(const Environment& environment) {
  const std::string name =
      Named(environment, "WAYLAND_DISPLAY") ? environment("WAYLAND_DISPLAY") : "wayland-0";
  // An absolute path is taken as it stands, so XDG_RUNTIME_DIR may be missing in that case.
  if (name.starts_with('/')) return name;
  if (!Named(environment, "XDG_RUNTIME_DIR")) return std::nullopt;
  // With XDG_RUNTIME_DIR=/run/user/1000 and WAYLAND_DISPLAY=wayland-1 this gives
  // /run/user/1000/wayland-1.
  return std::string(environment("XDG_RUNTIME_DIR")) + "/" + name;
}

bool SocketExists(const std::string& path) {
  struct stat status {};
  // A failed stat, for a missing path or one that may not be searched, counts as no socket. No
  // connection is tried.
  return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

DesktopDisplay ChooseDisplay(bool forHostWindow, const Environment& environment,
                             const std::function<bool(const std::string&)>& socketExists) {
  const bool x11 = Named(environment, "DISPLAY");
  // This comes before PELIMOR_DISPLAY is read, so a forced wayland has no effect on a host's
  // window.
  if (forHostWindow) {
    if (x11) return DesktopDisplay::kX11;
    NoDisplay("DISPLAY is not set");
  }
  if (Named(environment, "PELIMOR_DISPLAY")) {
    const std::string_view forced = environment("PELIMOR_DISPLAY");
    // A forced wayland is returned without looking for the socket or at WAYLAND_DISPLAY; a forced
    // x11 still needs DISPLAY.
    if (forced == "wayland") return DesktopDisplay::kWayland;
    if (forced != "x11")
      NoDisplay("PELIMOR_DISPLAY is '" + std::string(forced) + "', not x11 or wayland");
    if (x11) return DesktopDisplay::kX11;
    NoDisplay("PELIMOR_DISPLAY is x11 but DISPLAY is not set");
  }
  const bool wayland = Named(environment, "WAYLAND_DISPLAY");
  if (wayland) {
    const auto socket = WaylandSocket(environment);
    if (socket && socketExists(*socket)) return DesktopDisplay::kWayland;
  }
  if (x11) return DesktopDisplay::kX11;
  if (wayland) return DesktopDisplay::kWayland;
  NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
}
