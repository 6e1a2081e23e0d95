// The icon goes from XPM text to 32-bit pixels to an SDL surface that SDL
// turns into the window manager's icon property.
#include "platform/sdl/window_icon.h"

#include <SDL_surface.h>

#include <cstdio>
#include <variant>

#include "platform/sdl/xpm_image.h"

void SetWindowIcon(SDL_Window* window, const char* const* iconXpm) {
  auto parsed = ParseXpm(iconXpm);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "pelimor: the program's icon is unreadable: %s\n", problem->c_str());
    return;
  }
  XpmImage& image = std::get<XpmImage>(parsed);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                         image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    std::fprintf(stderr, "pelimor: cannot make the window's icon: %s\n", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
