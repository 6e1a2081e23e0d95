// Which display the desktop program talks to, from its options and the
// environment: a screen saver host's window (-window-id, -root) is always an
// X window; otherwise Wayland when WAYLAND_DISPLAY names a compositor whose
// socket is there, X11 when DISPLAY names a display, and Wayland again when
// only WAYLAND_DISPLAY is set (connecting then says what is wrong).
// PELIMOR_DISPLAY=x11 or PELIMOR_DISPLAY=wayland forces one for the
// program's own window. The one place where that order is decided.
#pragma once

#include <functional>
#include <string>

enum class DesktopDisplay { kX11, kWayland };

// Whether `path` is a socket, for a compositor's: a look at the file system.
bool SocketExists(const std::string& path);

// `forHostWindow` for a host's window; `environment` gives a variable's
// value, or null when it is not set; `socketExists` tells whether a
// compositor listens at a path. When there is no display to try, throws
// std::runtime_error: "cannot open the display: " and why.
DesktopDisplay ChooseDisplay(
    bool forHostWindow, const std::function<const char*(const char*)>& environment,
    const std::function<bool(const std::string&)>& socketExists = SocketExists);
