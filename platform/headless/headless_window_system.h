// A window system without a display, for the renderer and the tests. Its
// "screen" maximizes a window to a given outer size; the frame widths are
// given too, and the client area (outer size less the frame, never negative)
// is an in-memory drawing surface. It has no loop of its own: callers drive
// the handlers directly.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/window_system.h"
#include "platform/raster/drawing_surface.h"

class HeadlessWindowHost;

class HeadlessWindowSystem : public WindowSystem {
 public:
  HeadlessWindowSystem(PixelSize maximizedOuterSize, TFrameExtents frame);
  ~HeadlessWindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  PixelSize maximized_;
  TFrameExtents frame_;
  std::vector<std::unique_ptr<HeadlessWindowHost>> hosts_;
};

// The host of one headless window; its surface is reachable for reading.
class HeadlessWindowHost : public WindowHost {
 public:
  HeadlessWindowHost(TForm& form, PixelSize maximized, TFrameExtents frame);

  LineTarget* CanvasTarget() override { return &surface_; }
  void Show() override;
  void Close() override { shown_ = false; }

  // Changes the outer size, as a window manager would; the surface takes the
  // new client size and starts black.
  void SetOuterSize(PixelSize outer);

  bool Shown() const { return shown_; }
  DrawingSurface& Surface() { return surface_; }

 private:
  TForm& form_;
  PixelSize maximized_;
  TFrameExtents frame_;
  bool shown_ = false;
  DrawingSurface surface_;
};
