// pelimor-shm-framebuffer-check: the shared framebuffer on the display in
// $DISPLAY, from outside the program. With "shared", a framebuffer is made
// for a small SDL window, starts black, and a frame presented with a few
// rectangles changes exactly those rectangles on screen, not the box round
// them, and pixels changed after presenting do not show until the next
// frame. With "none" (a server without MIT-SHM), none is made, so that the
// program presents through SDL. Prints what differs; exit status 0 when all
// is as expected, 1 otherwise.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/x11_native_window.h"
#include "platform/sdl/x11_shm_framebuffer.h"

namespace {

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::uint32_t kBefore = 0x112233;
constexpr std::uint32_t kAfter = 0xAABBCC;

bool Inside(const std::vector<TRect>& rects, std::int32_t x, std::int32_t y) {
  for (const TRect& rect : rects) {
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return true;
  }
  return false;
}

int CheckShared(SDL_Window* window, Display* display, Window native) {
  int failures = 0;
  if (X11ShmFramebuffer::Create(window, 0, kHeight) != nullptr) {
    std::printf("a framebuffer of no width was made\n");
    ++failures;
  }
  auto framebuffer = X11ShmFramebuffer::Create(window, kWidth, kHeight);
  if (framebuffer == nullptr) {
    std::printf("no shared framebuffer was made\n");
    return 1;
  }
  if (framebuffer->Width() != kWidth || framebuffer->Height() != kHeight) {
    std::printf("the framebuffer is %d x %d\n", framebuffer->Width(), framebuffer->Height());
    return 1;
  }
  std::uint32_t* const pixels = framebuffer->Pixels();
  const std::size_t area = std::size_t{kWidth} * kHeight;
  for (std::size_t at = 0; at < area; ++at) {
    if (pixels[at] != 0) {
      std::printf("a new framebuffer is not black at pixel %zu\n", at);
      ++failures;
      break;
    }
  }
  std::fill_n(pixels, area, kBefore);
  // Presenting returns once the server has copied the frame: pixels
  // changed after it must not show until the next one.
  framebuffer->Present({{0, 0, kWidth, kHeight}});
  // Two rectangles far apart and an empty one: the box round them holds
  // many pixels that must stay as they were.
  const std::vector<TRect> changed{{2, 3, 10, 7}, {}, {40, 30, 60, 44}};
  std::fill_n(pixels, area, kAfter);
  framebuffer->Present(changed);
  // A request on the same connection: the server answers it after the
  // frames above.
  XImage* const image = XGetImage(display, native, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::printf("cannot read the window\n");
    return 1;
  }
  int wrong = 0;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::uint32_t shown = XGetPixel(image, x, y) & 0xFFFFFF;
      const std::uint32_t expected = Inside(changed, x, y) ? kAfter : kBefore;
      if (shown != expected && wrong++ < 5) {
        std::printf("pixel (%d, %d) shows %06X, not %06X\n", x, y, shown, expected);
      }
    }
  }
  XDestroyImage(image);
  if (wrong > 0) std::printf("%d pixels wrong\n", wrong);
  return failures + (wrong > 0 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool expectShared = argc == 2 && std::strcmp(argv[1], "shared") == 0;
  if (argc != 2 || (!expectShared && std::strcmp(argv[1], "none") != 0)) {
    std::fprintf(stderr, "usage: pelimor-shm-framebuffer-check shared|none\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* const window =
      SDL_CreateWindow("check", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
  const auto x11 = window != nullptr ? NativeWindow(window) : std::nullopt;
  if (!x11) {
    std::printf("no X11 window: %s\n", SDL_GetError());
    return 1;
  }
  Display* const display = x11->display;
  const Window native = x11->window;
  // The window is read back only once it is on screen.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  XWindowAttributes attributes{};
  while (XGetWindowAttributes(display, native, &attributes) != 0 &&
         attributes.map_state != IsViewable) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::printf("the window was never mapped\n");
      return 1;
    }
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int failures = 0;
  if (expectShared) {
    failures = CheckShared(window, display, native);
  } else if (X11ShmFramebuffer::Create(window, kWidth, kHeight) != nullptr) {
    std::printf("a shared framebuffer was made on a server without MIT-SHM\n");
    failures = 1;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return failures == 0 ? 0 : 1;
}
