// What the component layer needs from a windowing system: a host per window
// (its current outer size, the target its canvas draws on, show and close)
// and the message loop. The desktop systems live in platform/x11 and
// platform/wayland; a headless one (platform/headless) serves the renderer
// and the tests.
#pragma once

#include <memory>

#include "platform/components/types.h"
#include "platform/raster/line_target.h"

class TForm;
class TApplication;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Current outer size, frame included. The figure reads it for every line
  // it draws, so it is kept here, a plain read, rather than asked for.
  TSize OuterSize() const { return outerSize_; }
  // Where the form's canvas draws: the client area's pixels.
  virtual LineTarget* CanvasTarget() = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;

 protected:
  // What OuterSize() gives from now on: a host calls it whenever its size
  // changes.
  void UpdateOuterSize(TSize size) { outerSize_ = size; }

 private:
  TSize outerSize_;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Builds the host of `form`, whose stored settings are loaded, and keeps
  // it until the window system goes: the form only uses it. Nothing is on
  // screen before the host's Show().
  virtual WindowHost& CreateHost(TForm& form) = 0;
  // Dispatches events, ticks and repaints until the application terminates.
  virtual void Run(TApplication& application) = 0;
};
