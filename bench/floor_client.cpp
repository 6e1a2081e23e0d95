// pelimor-floor: the least a saver like ours can cost, for the running
// program's benchmark (bench/saver_peers.sh). In a host's window it
// presents, every two seconds, as many changed pixels as a pass of ours
// left at its frames' ends when it was shown in 60 frames (kPassPixels;
// in 30 frames it leaves 12.1 M), as whole frames one after
// another as fast as the X server takes them, through the program's own
// presenter (platform/x11/x11_presenter.h); then sleeps until the next two
// seconds. What it and the X server cost is the floor of writing and
// copying those pixels.
//
// usage: pelimor-floor -window-id ID
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_presenter.h"

namespace {

// The pixels a pass at 1920 x 1080 leaves at the ends of 60 frames, in all
// (the same at 3840 x 2160: the figure is the same size in pixels): the
// floor as it was set, kept so that its figures compare across builds.
constexpr std::int64_t kPassPixels = 15'946'952;
constexpr auto kPassInterval = std::chrono::seconds(2);

int Fail(const char* what) {
  std::fprintf(stderr, "pelimor-floor: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 3 || std::strcmp(argv[1], "-window-id") != 0) {
    std::fprintf(stderr, "usage: pelimor-floor -window-id ID\n");
    return 2;
  }
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
  const std::unique_ptr<X11Connection> connection = X11Connection::Open();
  xcb_connection_t* const c = connection->Get();
  const XcbPointer<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  const XcbPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!geometry || !attributes) return Fail("no such window");
  const xcb_screen_t* const screen = connection->ScreenOf(geometry->root);
  const auto format =
      screen ? connection->FormatOf(*screen, attributes->visual) : std::optional<DrawableFormat>();
  if (!format) return Fail("the window's visual is not one we draw in");
  const std::int32_t width = geometry->width;
  const std::int32_t height = geometry->height;
  X11Presenter presenter(*connection, window, *format, width, height);
  const auto area = std::int64_t{width} * height;
  // The presenter's own memory where it has one, as the program draws.
  std::vector<std::uint32_t> own;
  std::uint32_t* pixels = presenter.SurfaceMemory();
  if (pixels == nullptr) {
    own.resize(static_cast<std::size_t>(area));
    pixels = own.data();
  }
  std::uint32_t colour = 0x00204060;
  std::vector<PixelRect> rects(1);
  for (auto pass = std::chrono::steady_clock::now();; pass += kPassInterval) {
    // Whole frames, the last cut to the pixels left, each of them changed.
    for (std::int64_t left = kPassPixels; left > 0; left -= area) {
      const auto rows =
          static_cast<std::int32_t>(std::min<std::int64_t>(height, (left + width - 1) / width));
      colour = (colour * 33 + 0x00010305) & 0x00FFFFFF;
      std::fill_n(pixels, static_cast<std::size_t>(rows) * static_cast<std::size_t>(width), colour);
      rects[0] = PixelRect{0, 0, width, rows};
      if (!presenter.Present(rects, pixels)) return Fail("the connection was lost");
    }
    // Events go unread: the window is the host's.
    while (connection->NextEvent()) {
    }
    std::this_thread::sleep_until(pass + kPassInterval);
  }
} catch (const std::exception& error) {
  std::fprintf(stderr, "pelimor-floor: %s\n", error.what());
  return 1;
}
