// The SDL window system, for a Wayland session; this header keeps SDL out of
// whatever includes it.
#pragma once

#include <memory>

#include "platform/components/window_system.h"
#include "platform/desktop/window_icon.h"

// Starts SDL's video on the Wayland compositor the session names; every
// window carries `icon`. Throws, naming the problem, when it cannot.
std::unique_ptr<WindowSystem> CreateSdlWindowSystem(const WindowIcon& icon);
