// The desktop window system, for the program block: SDL2 on X11 or Wayland.
// This header keeps SDL out of whatever includes it.
#pragma once

#include <memory>

#include "platform/components/window_system.h"

// Starts the desktop window system, every window of which shows the icon
// `iconXpm` (XPM3 text); fails with an exception naming the display problem
// when there is no usable display.
std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(const char* const* iconXpm);
