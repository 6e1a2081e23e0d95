// Shows frames of the drawing surface in an X window. Where the server can
// take a file descriptor (MIT-SHM 1.2 over a local socket), a frame's memory
// is a memfd the server maps itself, so it sees exactly our pages whatever
// namespaces either side is in; a frame is then one request, clipped to its
// rectangles. Elsewhere (over TCP, a server without MIT-SHM 1.2) each
// rectangle goes by PutImage. When the window's visual lays out pixels as the
// surface does, the surface draws straight in the shared memory and showing
// a frame copies nothing of ours; otherwise the frame's rectangles are
// converted to the visual's layout first.
//
// Presenting waits for the server to have handled the frame: the next frame
// draws in the same memory, and a copy made after it had begun would show
// parts of two frames.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/line_raster.h"
#include "platform/x11/x11_connection.h"

class X11Presenter {
 public:
  enum class Path { kSharedMemory, kPutImage };

  // For `width` x `height` (both at least 1) of `drawable`, whose format is
  // `format`. Shared memory unless `allowSharedMemory` is false or it
  // cannot be had.
  X11Presenter(X11Connection& connection, xcb_drawable_t drawable, const DrawableFormat& format,
               std::int32_t width, std::int32_t height, bool allowSharedMemory = true);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  Path Taken() const { return path_; }
  // Memory the surface can draw in (Width() x Height() of 0x00RRGGBB, no
  // padding), which presenting shows as it is; null when frames must be
  // converted.
  std::uint32_t* SurfaceMemory() const {
    return direct_ ? static_cast<std::uint32_t*>(memory_) : nullptr;
  }

  // Shows `rects` (each within the presenter's size) of `surface`, whose
  // rows are Width() pixels; `surface` is ignored when it is SurfaceMemory().
  // False when the connection is lost.
  bool Present(const std::vector<PixelRect>& rects, const std::uint32_t* surface);

 private:
  bool AttachSharedMemory();
  void PutRect(const PixelRect& rect, const std::uint32_t* surface);

  X11Connection& connection_;
  xcb_drawable_t drawable_;
  DrawableFormat format_;
  std::int32_t width_;
  std::int32_t height_;
  std::int64_t stride_ = 0;
  Path path_ = Path::kPutImage;
  bool direct_ = false;
  xcb_gcontext_t gc_ = 0;
  std::uint32_t segment_ = 0;
  void* memory_ = nullptr;
  std::size_t bytes_ = 0;
  // Kept between frames so that presenting allocates nothing once grown.
  std::vector<xcb_rectangle_t> clip_;
  std::vector<std::uint8_t> rows_;
};
