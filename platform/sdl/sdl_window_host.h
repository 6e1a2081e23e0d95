// One window on the desktop: an SDL window whose client area shows the
// form's drawing surface. The host keeps the window's outer size (client
// size plus the frame the window manager reports) ready for the figure,
// which asks for it millions of times a pass; it is refreshed whenever the
// window changes and before every handler. Lines reach the surface through a
// paced target, so a pass is seen being drawn. Where the window's framebuffer
// takes our pixel format the surface draws straight in it, and presenting a
// frame only tells SDL which part changed; elsewhere presenting converts that
// part into the framebuffer. SDL serves only Wayland sessions: X11 has a
// window system of its own (platform/x11).
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/components/form.h"
#include "platform/components/window_system.h"
#include "platform/pacing/paced_target.h"
#include "platform/raster/drawing_surface.h"
#include "platform/desktop/window_icon.h"

// Thrown out of a handler's drawing, at the next frame, once an end signal
// has come: the window system catches it round the handler and ends the
// program. Not a std::exception, so that the application object, which
// shows those and goes on, lets it through.
struct EndSignalledDuringHandler {};

class SdlWindowHost final : public WindowHost, private PaceEnvironment {
 public:
  // Creates the window hidden, at the form's stored position and with its
  // stored outer size and the icon `icon`. Throws when the window cannot
  // be created.
  SdlWindowHost(TForm& form, const WindowIcon& icon);
  ~SdlWindowHost() override;

  TSize OuterSize() const override { return outer_; }
  LineTarget* CanvasTarget() override { return &paced_; }
  void Show() override;
  void Close() override;

  TForm& Form() const { return form_; }
  Uint32 WindowId() const { return windowId_; }
  SDL_Window* Window() const { return window_; }

  void OnWindowEvent(const SDL_WindowEvent& event);
  // Around every handler the loop runs.
  void BeginHandler();
  void EndHandler();

 private:
  void RefreshGeometry();
  // The whole surface black, on screen too.
  void Erase();
  void AbandonHandlerIfSignalled() const;
  void PresentAll();
  void Present(TRect rect);
  // Shows `rects` of the surface (all of it when the framebuffer is new).
  void Present(std::vector<TRect>& rects);
  void CopyToFramebuffer(TRect rect, SDL_Surface& framebuffer);
  // An event watch: SDL replaces the framebuffer after the window's size
  // changes, in the next SDL_GetWindowSurface().
  static int SDLCALL NoteSizeChange(void* host, SDL_Event* event);

  // PaceEnvironment
  Clock::time_point Now() override;
  void SleepUntil(Clock::time_point when) override;
  void FinishFrame() override;
  void PresentFrame() override;

  TForm& form_;
  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  DrawingSurface surface_;
  PacedLineTarget paced_;
  TFrameExtents frame_;
  TSize outer_;
  bool shown_ = false;
  // Minimized or otherwise unmapped since it was last shown.
  bool minimized_ = false;
  // Between BeginHandler() and EndHandler().
  bool inHandler_ = false;
  // The window's framebuffer must be filled whole before a partial update.
  bool framebufferStale_ = true;
  SDL_Surface* framebuffer_ = nullptr;
  // The surface draws in the framebuffer itself, when the formats agree.
  bool drawingInFramebuffer_ = false;
  // Set as SDL takes note of a new size (the framebuffer is still there);
  // watches may run on other threads.
  std::atomic<bool> framebufferOutdated_ = false;
  bool reportedNoFramebuffer_ = false;
  // What is being presented, kept between frames so that presenting
  // allocates nothing once they have grown.
  std::vector<TRect> presented_;
  std::vector<SDL_Rect> changed_;
};
