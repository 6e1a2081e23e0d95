// The X connection and window behind an SDL window, for the few files that
// call Xlib themselves; only those include this, and with it Xlib.
#pragma once

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <optional>

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

// Nothing when SDL's video driver is not "x11".
inline std::optional<X11Window> NativeWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return X11Window{info.info.x11.display, info.info.x11.window};
}
