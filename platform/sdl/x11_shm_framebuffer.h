// The window's framebuffer in memory shared with the X server, presented by
// us rather than by SDL, under SDL's "x11" video driver. A frame's damage is
// a hundred or so rectangles, for which SDL sends a request each; here a
// frame is one request, clipped to its rectangles: the server copies only
// the clipped area and spends its per-request work once a frame (about a
// sixth less of its time at 1920 x 1080 than a request a rectangle).
//
// Presenting waits for the server to have copied the frame, as SDL does:
// the next frame draws in the same memory, and a copy made after it had
// begun would show parts of two frames, a quarter turn of the figure apart.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/line_raster.h"

class X11ShmFramebuffer {
 public:
  // A `width` x `height` framebuffer (both at least 1) for `window`, black;
  // null where it cannot be had, and the caller presents through SDL: not
  // under X11, no MIT-SHM (or a server that cannot share our memory, as a
  // remote one), or a window whose pixels are not 32-bit 0x00RRGGBB.
  static std::unique_ptr<X11ShmFramebuffer> Create(SDL_Window* window, std::int32_t width,
                                                   std::int32_t height);
  ~X11ShmFramebuffer();
  X11ShmFramebuffer(const X11ShmFramebuffer&) = delete;
  X11ShmFramebuffer& operator=(const X11ShmFramebuffer&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Rows of Width() pixels, no padding.
  std::uint32_t* Pixels() const { return pixels_; }

  // Shows `rects`, each within the framebuffer, in the window.
  void Present(const std::vector<TRect>& rects);

 private:
  struct Native;
  explicit X11ShmFramebuffer(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint32_t* pixels_ = nullptr;
};
