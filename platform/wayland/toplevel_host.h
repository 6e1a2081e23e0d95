// The program's own window on Wayland: an xdg-shell toplevel with the
// form's caption and the app id "pelimor" (the desktop entry's name), asked
// maximized before its first commit when the form is, with the compositor's
// own decorations (xdg-decoration) where it offers them and none of the
// program's own elsewhere. It is drawn at whatever size the compositor
// configures; where the compositor leaves the size to it, the form's stored
// size (696 x 480). The compositor does not say how large its decorations
// are, so the outer size is the client area's.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/desktop/desktop_window_host.h"
#include "platform/wayland/shm_presenter.h"

class TForm;
class WaylandConnection;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

class ToplevelHost final : public DesktopWindowHost {
 public:
  ToplevelHost(WaylandConnection& connection, TForm& form);
  ~ToplevelHost() override;

  TForm& Form() const { return form_; }
  wl_surface* WaylandSurface() const { return surface_; }

  void Show() override;
  void Close() override {}

  // What the compositor's events call for, on the main queue: the window
  // asked to close, and a configure to apply (by ApplyConfigure(), from
  // the message loop).
  std::function<void()> onCloseRequested;
  std::function<void()> onConfigured;
  void ApplyConfigure();

 protected:
  void Present(std::vector<PixelRect>& rects) override;
  bool DisplayEndsHandler() override;

 private:
  struct Listeners;

  // Frames paced for an output refreshing `refreshRate` times a second (0:
  // not known), by both the paced target and the presenter.
  void PaceFor(double refreshRate);

  WaylandConnection& connection_;
  TForm& form_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  ShmPresenter presenter_;
  // The last configure, not yet applied.
  PixelSize pendingSize_;
  bool pendingMaximized_ = false;
  std::uint32_t pendingSerial_ = 0;
  bool configureQueued_ = false;
  bool maximized_ = false;
  bool configured_ = false;
};
