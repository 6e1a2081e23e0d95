// What every desktop window does, whatever the display: it owns the form's
// drawing surface and the paced target its canvas draws through, keeps the
// window's outer size ready for the figure, paces and shows each handler's
// frames, and abandons a handler at its next frame once an end signal has
// come. A window system's host derives from it and supplies the one thing
// that needs the display: showing rectangles of the surface (Present()).
//
// The geometry comes from the window system (SetGeometry()): a new client
// size starts the surface black and shows it whole, as a resize or a restore
// from minimized must look.
#pragma once

#include <chrono>
#include <vector>

#include "platform/components/types.h"
#include "platform/components/window_system.h"
#include "platform/pacing/paced_target.h"
#include "platform/raster/drawing_surface.h"

// Thrown out of a handler's drawing, at the next frame, once an end signal
// has come: the message loop catches it round the handler and ends the
// program. Not a std::exception, so that the application object, which
// shows those and goes on, lets it through.
struct EndSignalledDuringHandler {};

class DesktopWindowHost : public WindowHost, private PaceEnvironment {
 public:
  ~DesktopWindowHost() override = default;
  DesktopWindowHost(const DesktopWindowHost&) = delete;
  DesktopWindowHost& operator=(const DesktopWindowHost&) = delete;

  LineTarget* CanvasTarget() final { return &paced_; }

  // Around every handler the loop runs: a handler's drawing is one pass,
  // paced from its start and shown whole at its end.
  void BeginHandler();
  void EndHandler();

 protected:
  DesktopWindowHost();

  // The client area is now `client`, with `frame` round it. A new client
  // size: the surface takes it, starts black, and is shown whole.
  void SetGeometry(PixelSize client, TFrameExtents frame);
  PixelSize ClientSize() const { return {surface_.Width(), surface_.Height()}; }
  // The whole surface black, on screen too.
  void Erase();
  // Shows the whole surface (after an exposure, or once mapped).
  void PresentAll();
  void SetFrameInterval(std::chrono::steady_clock::duration interval) {
    paced_.SetFrameInterval(interval);
  }
  DrawingSurface& Surface() { return surface_; }

  // The display's part: shows `rects` of the surface, each within it and
  // none empty. It may replace them with others (the whole surface, when
  // the window's framebuffer is new); the vector is kept between frames so
  // that presenting allocates nothing once it has grown.
  virtual void Present(std::vector<PixelRect>& rects) = 0;

  // Asked at every frame of a handler: whether the display says, without
  // waiting, that the program must end now (a host's window gone, the
  // connection lost). True abandons the handler as an end signal does.
  virtual bool DisplayEndsHandler() { return false; }

 private:
  void AbandonHandlerIfSignalled();

  // PaceEnvironment
  Clock::time_point Now() override;
  void SleepUntil(Clock::time_point when) override;
  void FinishFrame() override;
  void PresentFrame() override;

  DrawingSurface surface_;
  PacedLineTarget paced_;
  bool inHandler_ = false;
  std::vector<PixelRect> presented_;
};

// The interval the paced target waits for, on a display refreshed
// `refreshRate` times a second, for frames shown at most
// `mostFramesASecond` times a second: the fewest whole refreshes that last
// that long, so that frames still fall on the display's. Outside 24 to
// 240 Hz (or unknown, 0) the rate is more likely a driver's guess than a
// fact, and 60 Hz is taken.
std::chrono::steady_clock::duration FrameIntervalFor(double refreshRate,
                                                     double mostFramesASecond = kMostFramesASecond);
