// The desktop window system on Wayland, for the program block. This header
// keeps Wayland's headers out of whatever includes it.
#pragma once

#include <memory>
#include <optional>

#include "platform/components/window_system.h"
#include "platform/saver/saver_options.h"

// Connects to the compositor that WAYLAND_DISPLAY names. Without `layer`,
// the form's window is an xdg-shell toplevel; with it, a layer-shell surface
// on every output (--background, --overlay). Throws, saying why in one line,
// when no compositor can be reached or it lacks what the window needs (the
// layer shell, for `layer`).
std::unique_ptr<WindowSystem> CreateWaylandWindowSystem(std::optional<ScreenLayer> layer);
