// The icon goes from its pixels to an SDL surface that SDL turns into the
// window's icon.
#include "platform/sdl/window_icon.h"

#include <SDL_surface.h>

#include <cstdio>

void SetWindowIcon(SDL_Window* window, const WindowIcon& icon) {
  if (icon.argb.empty()) return;
  // SDL only reads the pixels, to copy them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(icon.argb.data()), icon.width, icon.height, 32, icon.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    std::fprintf(stderr, "pelimor: cannot make the window's icon: %s\n", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
