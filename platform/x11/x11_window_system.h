// The X11 window system, for the program block; this header keeps X out of
// whatever includes it.
#pragma once

#include <memory>
#include <optional>

#include "platform/components/window_system.h"
#include "platform/desktop/window_icon.h"
#include "platform/saver/saver_options.h"

// Connects to the X display DISPLAY names. Every window it makes carries
// `icon`; with `host`, a screen saver's, the one window is drawn in that
// host's X window instead. Throws, saying why, when there is no display, or
// the host's window cannot be drawn in.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const WindowIcon& icon,
                                                    const std::optional<HostWindow>& host);
