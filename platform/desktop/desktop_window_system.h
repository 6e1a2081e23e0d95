// The desktop window system, for the program block: the X11 one or the
// Wayland one, as ChooseDisplay() decides, and always the Wayland one for
// --background and --overlay. This header keeps every display's headers out
// of whatever includes it.
#pragma once

#include <memory>
#include <optional>

#include "platform/components/window_system.h"
#include "platform/desktop/window_icon.h"
#include "platform/saver/saver_options.h"

// Starts the window system for the session. Every window it makes carries
// `icon`; with `host`, a screen saver's, the one window is drawn in that
// host's X window; with `layer`, on every output of a Wayland compositor.
// Throws, saying why, when there is no usable display.
std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(
    const WindowIcon& icon, const std::optional<HostWindow>& host,
    std::optional<ScreenLayer> layer = std::nullopt);
