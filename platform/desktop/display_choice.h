// Which display the desktop program talks to, from its options and the
// environment: a screen saver host's window (-window-id, -root) is always an
// X window; otherwise Wayland when WAYLAND_DISPLAY names a compositor whose
// socket is there, X11 when DISPLAY names a display, and Wayland again when
// only WAYLAND_DISPLAY is set (connecting then says what is wrong).
// PELIMOR_DISPLAY=x11 or PELIMOR_DISPLAY=wayland forces one for the
// program's own window. The one place where that order is decided.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class DesktopDisplay { kX11, kWayland };

// Whether `path` is a socket, for a compositor's: a look at the file system.
bool SocketExists(const std::string& path);

// Where a Wayland client finds its compositor, as libwayland looks for it:
// WAYLAND_DISPLAY (wayland-0 when it is not set) when it is a path, else in
// XDG_RUNTIME_DIR; none when the name is not a path and XDG_RUNTIME_DIR is
// not set. `environment` gives a variable's value, or null.
std::optional<std::string> WaylandSocket(
    const std::function<const char*(const char*)>& environment);

// `forHostWindow` for a host's window; `environment` gives a variable's
// value, or null when it is not set; `socketExists` tells whether a
// compositor listens at a path. When there is no display to try, throws
// std::runtime_error: "cannot open the display: " and why.
DesktopDisplay ChooseDisplay(
    bool forHostWindow, const std::function<const char*(const char*)>& environment,
    const std::function<bool(const std::string&)>& socketExists = SocketExists);
