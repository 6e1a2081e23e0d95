// pelimor-presenter-check: the X11 presenter on the display in $DISPLAY,
// from outside the program, in a small window of the screen's root visual.
//   shared     the frame's memory is shared with the server (a memfd), the
//              surface draws straight in it, a new one is black, and a frame
//              presented with a few rectangles changes exactly those on
//              screen, not the box round them
//   none       on a server without MIT-SHM (or over TCP) frames go by
//              PutImage, and show exactly their rectangles
//   converted  whatever the visual (depth 16, 24, 30), a frame of varied
//              colours shows each pixel as the visual's channels hold it:
//              the top bits of each 8-bit channel, or its bits repeated
//              into a wider channel
// Prints what differs; exit status 0 when all is as expected, 1 otherwise.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_presenter.h"

namespace {

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::uint32_t kBefore = 0x112233;
constexpr std::uint32_t kAfter = 0xAABBCC;
const std::vector<PixelRect> kRects = {{2, 3, 10, 9}, {40, 30, 60, 44}};

bool Inside(std::int32_t x, std::int32_t y) {
  for (const PixelRect& rect : kRects) {
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return true;
  }
  return false;
}

// One 8-bit channel as a channel of `mask` holds it, written apart from the
// program's own tables.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1u) != 0) ++bits;
  std::uint32_t held =
      bits <= 8 ? value >> (8 - bits) : (value << (bits - 8)) | (value >> (16 - bits));
  return held << shift;
}

struct Window {
  xcb_window_t id = 0;
  const xcb_visualtype_t* visual = nullptr;
  std::uint8_t depth = 0;
};

Window MakeWindow(X11Connection& connection) {
  xcb_connection_t* const c = connection.Get();
  const xcb_screen_t& screen = connection.DefaultScreen();
  Window window;
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == screen.root_visual) {
        window.visual = visuals.data;
        window.depth = depths.data->depth;
      }
    }
  }
  window.id = xcb_generate_id(c);
  const std::uint32_t values[] = {0, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, window.depth, window.id, screen.root, 0, 0, kWidth, kHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, window.id);
  xcb_flush(c);
  // Mapped and shown once it is first exposed (no window manager here).
  while (XcbEvent event{xcb_wait_for_event(c)}) {
    if ((event->response_type & 0x7F) == XCB_EXPOSE) break;
  }
  return window;
}

// The window's pixels as the server holds them, 32 bits each.
std::vector<std::uint32_t> Read(X11Connection& connection, const Window& window) {
  xcb_connection_t* const c = connection.Get();
  const XcbPointer<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0, kWidth, kHeight, ~0u),
      nullptr));
  std::vector<std::uint32_t> pixels;
  if (!image) return pixels;
  const std::uint8_t* data = xcb_get_image_data(image.get());
  const int length = xcb_get_image_data_length(image.get());
  const int bytesPerPixel = window.depth > 16 ? 4 : 2;
  const int stride = length / kHeight;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, data + y * stride + x * bytesPerPixel,
                  static_cast<std::size_t>(bytesPerPixel));
      pixels.push_back(pixel);
    }
  }
  return pixels;
}

std::uint32_t Expected(std::uint32_t rgb, const Window& window) {
  const std::uint32_t depthBits = window.depth >= 32 ? ~0u : (1u << window.depth) - 1;
  const std::uint32_t channels =
      window.visual->red_mask | window.visual->green_mask | window.visual->blue_mask;
  return Channel((rgb >> 16) & 0xFF, window.visual->red_mask) |
         Channel((rgb >> 8) & 0xFF, window.visual->green_mask) |
         Channel(rgb & 0xFF, window.visual->blue_mask) | (depthBits & ~channels);
}

// Compares the window with `expected(x, y)`; prints the first difference.
template <class Expect>
int Compare(X11Connection& connection, const Window& window, const char* what, Expect expected) {
  const std::vector<std::uint32_t> shown = Read(connection, window);
  if (shown.size() != std::size_t{kWidth} * kHeight) {
    std::printf("%s: cannot read the window back\n", what);
    return 1;
  }
  const std::uint32_t depthBits = window.depth >= 32 ? ~0u : (1u << window.depth) - 1;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::uint32_t want = expected(x, y);
      const std::uint32_t got = shown[static_cast<std::size_t>(y * kWidth + x)] & depthBits;
      if (got != want) {
        std::printf("%s: pixel (%d, %d) shows 0x%x, not 0x%x\n", what, x, y, got, want);
        return 1;
      }
    }
  }
  return 0;
}

int CheckShared(X11Connection& connection, const Window& window, const DrawableFormat& format) {
  X11Presenter presenter(connection, window.id, format, kWidth, kHeight);
  if (presenter.Taken() != X11Presenter::Path::kSharedMemory) {
    std::printf("frames do not go through shared memory\n");
    return 1;
  }
  std::uint32_t* const pixels = presenter.SurfaceMemory();
  if (pixels == nullptr) {
    std::printf("the surface cannot draw in the shared memory of a 24-bit window\n");
    return 1;
  }
  const std::size_t area = std::size_t{kWidth} * kHeight;
  for (std::size_t at = 0; at < area; ++at) {
    if (pixels[at] != 0) {
      std::printf("new shared memory is not black at pixel %zu\n", at);
      return 1;
    }
  }
  int failures = 0;
  std::fill_n(pixels, area, kBefore);
  presenter.Present({{0, 0, kWidth, kHeight}}, nullptr);
  failures += Compare(connection, window, "the whole frame", [](auto, auto) { return kBefore; });
  // Every pixel changes, but only the rectangles are presented.
  std::fill_n(pixels, area, kAfter);
  presenter.Present(kRects, nullptr);
  failures +=
      Compare(connection, window, "a frame of two rectangles",
              [](std::int32_t x, std::int32_t y) { return Inside(x, y) ? kAfter : kBefore; });
  return failures;
}

int CheckConverted(X11Connection& connection, const Window& window, const DrawableFormat& format,
                   bool expectPutImage) {
  X11Presenter presenter(connection, window.id, format, kWidth, kHeight);
  if (expectPutImage && presenter.Taken() != X11Presenter::Path::kPutImage) {
    std::printf("frames go through shared memory where it cannot be had\n");
    return 1;
  }
  // Colours that reach every channel's low and high bits, white included.
  std::vector<std::uint32_t> surface(std::size_t{kWidth} * kHeight);
  const auto colour = [](std::int32_t x, std::int32_t y) -> std::uint32_t {
    if (x == 0 && y == 0) return 0xFFFFFF;
    return static_cast<std::uint32_t>((x * 4 + 3) & 0xFF) << 16 |
           static_cast<std::uint32_t>((y * 5 + 7) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x * y + 1) & 0xFF);
  };
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x)
      surface[static_cast<std::size_t>(y * kWidth + x)] = colour(x, y);
  std::uint32_t* const target = presenter.SurfaceMemory();
  if (target != nullptr) std::copy(surface.begin(), surface.end(), target);
  std::vector<PixelRect> rects = kRects;
  rects.push_back({0, 0, 1, 1});
  presenter.Present(rects, surface.data());
  const std::uint32_t black = Expected(0, window);
  return Compare(connection, window, "a converted frame", [&](std::int32_t x, std::int32_t y) {
    return Inside(x, y) || (x == 0 && y == 0) ? Expected(colour(x, y), window) : black;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "shared" && mode != "none" && mode != "converted") {
    std::fputs("usage: pelimor-presenter-check shared|none|converted\n", stderr);
    return 2;
  }
  auto connection = X11Connection::Open();
  const Window window = MakeWindow(*connection);
  const auto format =
      connection->FormatOf(connection->DefaultScreen(), connection->DefaultScreen().root_visual);
  if (!format) {
    std::printf("the root visual cannot be drawn in\n");
    return 1;
  }
  int failures = 0;
  if (mode == "shared") failures = CheckShared(*connection, window, *format);
  if (mode == "none") failures = CheckConverted(*connection, window, *format, true);
  if (mode == "converted") failures = CheckConverted(*connection, window, *format, false);
  std::printf("%s\n", failures == 0 ? "as expected" : "not as expected");
  return failures == 0 ? 0 : 1;
}
