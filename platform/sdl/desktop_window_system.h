// The desktop window system, for the program block: SDL2 on X11 or Wayland.
// This header keeps SDL out of whatever includes it.
#pragma once

#include <memory>
#include <optional>

#include "platform/components/window_system.h"
#include "platform/saver/saver_options.h"

// Starts the desktop window system, every window of which shows the icon
// `iconXpm` (XPM3 text); with `host`, a screen saver's, whose windows are
// drawn in that host's X window instead. Fails with an exception naming the
// problem when there is no usable display or `host` names no window.
std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(const char* const* iconXpm,
                                                        const std::optional<HostWindow>& host);
