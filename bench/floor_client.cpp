// pelimor-floor: the least a saver like ours can cost, for the running
// program's benchmark (bench/saver_peers.sh). In a host's window it
// presents, every two seconds, as many changed pixels as a pass of ours
// leaves at its frames' ends (kPassPixels), as whole frames one after
// another as fast as the X server takes them, through the program's own
// presenting path (the shared-memory framebuffer, x11_shm_framebuffer.h);
// then sleeps until the next two seconds. What it and the X server cost is
// the floor of writing and copying those pixels.
//
// usage: pelimor-floor -window-id ID
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/x11_shm_framebuffer.h"

namespace {

// The pixels a pass at 1920 x 1080 leaves at its 60 frames' ends, in all
// (the same at 3840 x 2160: the figure is the same size in pixels).
constexpr std::int64_t kPassPixels = 15'946'952;
constexpr auto kPassInterval = std::chrono::seconds(2);

int Fail(const char* what) {
  std::fprintf(stderr, "pelimor-floor: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "-window-id") != 0) {
    std::fprintf(stderr, "usage: pelimor-floor -window-id ID\n");
    return 2;
  }
  const unsigned long id = std::strtoul(argv[2], nullptr, 0);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // SIGTERM ends it at once, as it does the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot start SDL");
  SDL_Window* const window =
      SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)));
  if (window == nullptr) return Fail("cannot draw in the host's window");
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const auto framebuffer = X11ShmFramebuffer::Create(window, width, height);
  if (!framebuffer) return Fail("no shared-memory framebuffer");
  const auto area = std::int64_t{width} * height;
  std::uint32_t* const pixels = framebuffer->Pixels();
  std::uint32_t colour = 0x00204060;
  std::vector<TRect> rects(1);
  for (auto pass = std::chrono::steady_clock::now();; pass += kPassInterval) {
    // Whole frames, the last cut to the pixels left, each of them changed.
    for (std::int64_t left = kPassPixels; left > 0; left -= area) {
      const auto rows = static_cast<std::int32_t>(std::min<std::int64_t>(height, (left + width - 1) / width));
      colour = (colour * 33 + 0x00010305) & 0x00FFFFFF;
      std::fill_n(pixels, static_cast<std::size_t>(rows) * static_cast<std::size_t>(width), colour);
      rects[0] = TRect{0, 0, width, rows};
      framebuffer->Present(rects);
    }
    SDL_PumpEvents();
    std::this_thread::sleep_until(pass + kPassInterval);
  }
}
