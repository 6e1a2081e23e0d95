// The desktop window's pacing, handler bracketing and geometry bookkeeping.
#include "platform/desktop/desktop_window_host.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/saver/end_signals.h"

DesktopWindowHost::DesktopWindowHost()
    : surface_(0, 0, DrawingSurface::kHeldLinesOnScreen, WindowSwitches()),
      paced_(surface_, *this) {
#if defined(__GLIBC__)
  // The drawing surface lets go of its storage while it draws in the
  // window's framebuffer, and takes it again whenever the window changes
  // size. glibc raises its threshold for mapping blocks of their own after
  // such a block is freed, so the next one would come from the heap and stay
  // there for good; a fixed threshold returns every such block.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void DesktopWindowHost::BeginHandler() {
  inHandler_ = true;
  // A handler's drawing is a pass: one that repeats the last is painted
  // from what that one learned.
  surface_.BeginPass();
  paced_.BeginHandler();
}

void DesktopWindowHost::EndHandler() {
  paced_.EndHandler();
  surface_.EndPass();
  inHandler_ = false;
}

void DesktopWindowHost::SetGeometry(PixelSize client, TFrameExtents frame) {
  if (client.width < 0) client.width = 0;
  if (client.height < 0) client.height = 0;
  UpdateOuterSize(
      {client.width + frame.left + frame.right, client.height + frame.top + frame.bottom});
  if (client.width != surface_.Width() || client.height != surface_.Height()) {
    surface_.Resize(client.width, client.height);
    PresentAll();
  }
}

void DesktopWindowHost::Erase() {
  surface_.Resize(surface_.Width(), surface_.Height());
  PresentAll();
}

void DesktopWindowHost::PresentAll() {
  surface_.TakeDamage();
  presented_.clear();
  if (surface_.Width() > 0 && surface_.Height() > 0)
    presented_.push_back({0, 0, surface_.Width(), surface_.Height()});
  Present(presented_);
}

void DesktopWindowHost::AbandonHandlerIfSignalled() {
  if (inHandler_ && (EndSignalled() || DisplayEndsHandler())) throw EndSignalledDuringHandler{};
}

PaceEnvironment::Clock::time_point DesktopWindowHost::Now() { return Clock::now(); }

void DesktopWindowHost::SleepUntil(Clock::time_point when) {
  std::this_thread::sleep_until(when);
  AbandonHandlerIfSignalled();
}

// The lines go into the surface's memory; the window shows them only when
// presented.
void DesktopWindowHost::FinishFrame() { surface_.Flush(); }

void DesktopWindowHost::PresentFrame() {
  AbandonHandlerIfSignalled();
  // Band by band, and a replayed frame by its runs of tiles: the display
  // server copies what is presented, and that is much less than a frame's
  // bounding box.
  surface_.TakeDamageRects(presented_);
  std::erase_if(presented_, [](const PixelRect& rect) { return rect.Empty(); });
  if (!presented_.empty()) Present(presented_);
}

std::chrono::steady_clock::duration FrameIntervalFor(double refreshRate, double mostFramesASecond) {
  if (!(refreshRate >= 24 && refreshRate <= 240)) refreshRate = 60;
  // A rate a hair above a multiple (60.0001 Hz for 30 frames) is that
  // multiple, not one refresh more.
  const double refreshes = std::max(1.0, std::ceil(refreshRate / mostFramesASecond - 1e-3));
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(refreshes / refreshRate));
}
