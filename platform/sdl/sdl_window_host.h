// One window on the desktop: an SDL window whose client area shows the
// form's drawing surface. The host keeps the window's outer size (client
// size plus the frame the window manager reports) ready for the figure,
// which asks for it millions of times a pass; it is refreshed whenever the
// window changes and before every handler. Lines reach the surface through a
// paced target, so a pass is seen being drawn. Where the window's framebuffer
// takes our pixel format the surface draws straight in it, and presenting a
// frame only tells SDL which part changed; elsewhere presenting converts that
// part into the framebuffer.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <atomic>

#include "platform/raster/drawing_surface.h"
#include "platform/components/form.h"
#include "platform/pacing/paced_target.h"
#include "platform/components/window_system.h"

class SdlWindowHost final : public WindowHost, private PaceEnvironment {
 public:
  // Creates the window hidden, at the form's stored position and with its
  // stored outer size and the icon `iconXpm`; `onX11` allows asking the
  // window manager for its frame beforehand. Throws when the window cannot
  // be created.
  SdlWindowHost(TForm& form, const char* const* iconXpm, bool onX11);
  ~SdlWindowHost() override;

  TSize OuterSize() const override { return outer_; }
  LineTarget* CanvasTarget() override { return &paced_; }
  void Show() override;
  void Close() override;

  TForm& Form() const { return form_; }
  Uint32 WindowId() const { return windowId_; }

  void OnWindowEvent(const SDL_WindowEvent& event);
  // Around every handler the loop runs.
  void BeginHandler();
  void EndHandler();

 private:
  void RefreshGeometry();
  void PresentAll();
  void Present(TRect rect);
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
  // The window's framebuffer must be filled whole before a partial update.
  bool framebufferStale_ = true;
  SDL_Surface* framebuffer_ = nullptr;
  // The surface draws in the framebuffer itself, when the formats agree.
  bool drawingInFramebuffer_ = false;
  // Set as SDL takes note of a new size (the framebuffer is still there);
  // watches may run on other threads.
  std::atomic<bool> framebufferOutdated_ = false;
  bool reportedNoFramebuffer_ = false;
};
