// Which display the desktop program talks to, from its options and the
// environment: a screen saver host's window (-window-id, -root) is always an
// X window; otherwise X11 when DISPLAY names a display, Wayland when only
// WAYLAND_DISPLAY does. The one place where that order is decided.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class DesktopDisplay { kX11, kWayland };

struct DisplayChoice {
  // Nothing when there is no display to try; `problem` then says why.
  std::optional<DesktopDisplay> display;
  std::string problem;
};

// `forHostWindow` for a host's window; `environment` gives a variable's
// value, or null when it is not set.
DisplayChoice ChooseDisplay(bool forHostWindow,
                            const std::function<const char*(const char*)>& environment);
