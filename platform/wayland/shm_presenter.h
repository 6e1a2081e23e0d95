// Showing a drawing surface's pixels on a Wayland surface through wl_shm.
// The surface draws in its own memory; a frame is copied into one of two
// buffers of the window's size, each in a memfd the compositor maps, reused
// once the compositor has released it: the compositor holds the one it
// shows, and lets the other go when the next is committed, so a third
// would only cost memory. A buffer
// takes only what changed since it was last shown (its own list of stale
// rectangles), and each frame's rectangles go to the compositor as buffer
// damage, so a frame costs what it changed on both sides.
//
// Frames follow the compositor's: each commit asks for a frame callback, and
// the next frame waits for it, but never longer than two frame intervals
// after the last commit; once it has not come, one. So a window the
// compositor does not draw (hidden, on another workspace) still gets its
// frames, at the clock's rate, and a pass is never held up for long.
//
// The hosts show a frame at most kMostFramesASecond times a second
// (platform/pacing/paced_target.h): a compositor's work goes mostly with
// the frames committed, not with their pixels.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/components/types.h"
#include "platform/raster/band_damage.h"
#include "platform/raster/line_raster.h"

struct wl_buffer;
struct wl_callback;
struct wl_surface;
class WaylandConnection;

class ShmPresenter {
 public:
  ShmPresenter(WaylandConnection& connection, wl_surface* surface);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // The surface may show buffers once its role's first configure is
  // acknowledged; until then Present() does nothing.
  void SetReady() { ready_ = true; }
  bool Ready() const { return ready_; }
  void SetFrameInterval(std::chrono::steady_clock::duration interval) { interval_ = interval; }

  // Shows `rects` of `pixels` (`size`, row-major, 0x00RRGGBB), committing
  // the surface. Rectangles lie within `size`.
  void Present(const std::uint32_t* pixels, PixelSize size, const std::vector<PixelRect>& rects);

  // Buffers that exist now, for the tests of the running program's memory.
  std::size_t BufferCount() const { return buffers_.size(); }

 private:
  struct Buffer;
  static void Released(void* data, wl_buffer* buffer);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);

  Buffer* FreeBuffer(PixelSize size);
  void DropBuffersNotOfSize(PixelSize size);

  WaylandConnection& connection_;
  wl_surface* surface_;
  bool ready_ = false;
  std::chrono::steady_clock::duration interval_ = std::chrono::microseconds(16'667);
  std::vector<std::unique_ptr<Buffer>> buffers_;
  wl_callback* frameCallback_ = nullptr;
  std::chrono::steady_clock::time_point lastCommit_{};
  // The last wait for a frame callback ran out: the surface is hidden, and
  // the clock paces its frames.
  bool unanswered_ = false;
  // A frame's rectangles joined into a box a band of rows.
  BandDamage bands_;
  std::vector<PixelRect> damage_;
};
