// The toplevel's roles, configures and frames.
#include "platform/wayland/toplevel_host.h"

#include <wayland-client.h>

#include "platform/components/form.h"
#include "platform/wayland/wayland_connection.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {
constexpr const char* kAppId = "pelimor";
}

struct ToplevelHost::Listeners {
  static ToplevelHost& Of(void* data) { return *static_cast<ToplevelHost*>(data); }

  static void SurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    ToplevelHost& self = Of(data);
    self.pendingSerial_ = serial;
    // One acknowledgement, of the latest: a serial acknowledged twice is a
    // protocol error.
    if (self.configureQueued_) return;
    self.configureQueued_ = true;
    if (self.onConfigured) self.onConfigured();
  }
  static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                wl_array* states) {
    ToplevelHost& self = Of(data);
    self.pendingSize_ = {width, height};
    self.pendingMaximized_ = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
      if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) self.pendingMaximized_ = true;
    }
  }
  static void Close(void* data, xdg_toplevel*) {
    ToplevelHost& self = Of(data);
    if (self.onCloseRequested) self.onCloseRequested();
  }
  static void ConfigureBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void Capabilities(void*, xdg_toplevel*, wl_array*) {}

  static void Enter(void* data, wl_surface*, wl_output* output) {
    ToplevelHost& self = Of(data);
    // Paced at the refresh rate of the output it is shown on.
    if (const WaylandOutput* shown = self.connection_.OutputFor(output)) {
      self.PaceFor(shown->refreshMilliHertz / 1000.0);
    }
  }
  static void Leave(void*, wl_surface*, wl_output*) {}
};

ToplevelHost::ToplevelHost(WaylandConnection& connection, TForm& form)
    : connection_(connection),
      form_(form),
      surface_(wl_compositor_create_surface(connection.Compositor())),
      presenter_(connection, surface_) {
  static const wl_surface_listener surfaceListener = {Listeners::Enter, Listeners::Leave};
  wl_surface_add_listener(surface_, &surfaceListener, this);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.WmBase(), surface_);
  static const xdg_surface_listener xdgSurfaceListener = {Listeners::SurfaceConfigure};
  xdg_surface_add_listener(xdgSurface_, &xdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  static const xdg_toplevel_listener toplevelListener = {
      Listeners::ToplevelConfigure, Listeners::Close, Listeners::ConfigureBounds,
      Listeners::Capabilities};
  xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
  xdg_toplevel_set_title(toplevel_, form.Caption.c_str());
  xdg_toplevel_set_app_id(toplevel_, kAppId);
  if (connection.Decorations() != nullptr) {
    decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(connection.Decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // The window's size before the compositor says otherwise, and its pace
  // before it is shown on an output whose refresh rate is known.
  SetGeometry(form.RestoredSize(), {});
  PaceFor(0);
}

void ToplevelHost::PaceFor(double refreshRate) {
  const auto interval = FrameIntervalFor(refreshRate);
  SetFrameInterval(interval);
  presenter_.SetFrameInterval(interval);
}

ToplevelHost::~ToplevelHost() {
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  // The presenter's buffers go with it, after the surface stops showing them.
  wl_surface_destroy(surface_);
}

void ToplevelHost::Show() {
  // Maximized from its first commit on, when the form is: asked for before
  // the compositor has seen the window, never changed under it.
  if (form_.WindowState == TWindowState::wsMaximized) xdg_toplevel_set_maximized(toplevel_);
  // The first commit carries no buffer: the compositor answers it with the
  // first configure, and only then may the window show anything.
  wl_surface_commit(surface_);
  connection_.Flush();
}

void ToplevelHost::ApplyConfigure() {
  configureQueued_ = false;
  xdg_surface_ack_configure(xdgSurface_, pendingSerial_);
  PixelSize size = pendingSize_;
  // Where the compositor leaves the size to the window: as it is, or the
  // stored size when the window comes out of maximized (or never had one
  // from the compositor).
  if (size.width <= 0 || size.height <= 0) {
    size =
        (!configured_ || (maximized_ && !pendingMaximized_)) ? form_.RestoredSize() : ClientSize();
  }
  maximized_ = pendingMaximized_;
  const bool first = !configured_;
  configured_ = true;
  presenter_.SetReady();
  const PixelSize before = ClientSize();
  SetGeometry(size, {});
  if (first && before == size) {
    PresentAll();  // the first buffer, even at the size it already had
  } else if (before == size) {
    wl_surface_commit(surface_);  // the acknowledgement takes effect
    connection_.Flush();
  }
}

void ToplevelHost::Present(std::vector<PixelRect>& rects) {
  presenter_.Present(Surface().Pixels(), ClientSize(), rects);
}

bool ToplevelHost::DisplayEndsHandler() { return connection_.Lost(); }
