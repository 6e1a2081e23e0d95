// The outputs' layer surfaces and the lines shared out among them.
#include "platform/wayland/layer_hosts.h"

#include <wayland-client.h>

#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland/wayland_connection.h"

namespace {
// Gives an output one layer surface, keeps its picture at the size the compositor asks for, and
// repeats the form's lines on every output. A configure event is only recorded and announced
// through onConfigured; ApplyConfigure(), called later, acknowledges it and resizes. LayerFormHost
// has no surface of its own: it takes its size from the first OutputHost and passes each line on
// to the canvases of them all.
constexpr const char* kNamespace = "pelimor";
}

struct OutputHost::Listeners {
  static OutputHost& Of(void* data) { return *static_cast<OutputHost*>(data); }

  static void Configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                        std::uint32_t width, std::uint32_t height) {
    OutputHost& self = Of(data);
    self.pendingSerial_ = serial;
    self.pendingSize_ = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    // One acknowledgement, of the latest: a serial acknowledged twice is a
    // protocol error.
    if (self.configureQueued_) return;
    // Stays set until ApplyConfigure() clears it, so a burst of configures calls onConfigured once
    // and leaves only the last serial and size.
    self.configureQueued_ = true;
    if (self.onConfigured) self.onConfigured();
  }
  static void Closed(void* data, zwlr_layer_surface_v1*) {
    OutputHost& self = Of(data);
    if (self.onClosed) self.onClosed();
  }
};

OutputHost::OutputHost(WaylandConnection& connection, WaylandOutput& output, ScreenLayer layer)
    : connection_(connection),
      output_(output),
      surface_(wl_compositor_create_surface(connection.Compositor())),
      presenter_(connection, surface_) {
  // The output's rate is in thousandths of a hertz: 59940 gives 59.94.
  const auto interval = FrameIntervalFor(output.refreshMilliHertz / 1000.0);
  SetFrameInterval(interval);
  presenter_.SetFrameInterval(interval);
  layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(
      connection.LayerShell(), surface_, output.output,
      layer == ScreenLayer::kBackground ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND
                                        : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
      kNamespace);
  static const zwlr_layer_surface_v1_listener listener = {Listeners::Configure, Listeners::Closed};
  zwlr_layer_surface_v1_add_listener(layerSurface_, &listener, this);
  // The whole output, whatever panels reserve: the compositor gives the size.
  zwlr_layer_surface_v1_set_size(layerSurface_, 0, 0);
  // A size of 0 is allowed only between two anchored opposite edges, so all four are needed here.
  zwlr_layer_surface_v1_set_anchor(
      layerSurface_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layerSurface_, layer == ScreenLayer::kOverlay
                         ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                         : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  if (layer == ScreenLayer::kBackground) {
    // Nothing of the pointer's either: clicks go to the desktop beneath.
    wl_region* none = wl_compositor_create_region(connection.Compositor());
    // An empty region takes no input, whereas a null one would mean the whole surface.
    wl_surface_set_input_region(surface_, none);
    wl_region_destroy(none);
  }
  // Without a buffer: the compositor answers with the first configure.
  wl_surface_commit(surface_);
  connection.Flush();
}

OutputHost::~OutputHost() {
  // The layer surface is a role of the wl_surface and has to go before it.
  zwlr_layer_surface_v1_destroy(layerSurface_);
  wl_surface_destroy(surface_);
  connection_.Flush();
}

void OutputHost::ApplyConfigure() {
  configureQueued_ = false;
  zwlr_layer_surface_v1_ack_configure(layerSurface_, pendingSerial_);
  const bool first = !configured_;
  configured_ = true;
  presenter_.SetReady();
  const PixelSize before = ClientSize();
  SetGeometry(pendingSize_, {});
  // The acknowledgement takes effect with the next commit. The first configure needs a whole
  // picture even at an unchanged size; a later one at the same size has nothing new to draw, so a
  // bare commit carries it.
  if (first && before == pendingSize_) {
    PresentAll();
  } else if (before == pendingSize_) {
    wl_surface_commit(surface_);
    connection_.Flush();
  }
}

void OutputHost::Present(std::vector<PixelRect>& rects) {
  presenter_.Present(Surface().Pixels(), ClientSize(), rects);
}

bool OutputHost::DisplayEndsHandler() {
  return connection_.Lost() || (endedFromOutside && endedFromOutside());
}

void LayerFormHost::OutputsChanged() {
  UpdateOuterSize(outputs_.empty() ? PixelSize{} : outputs_.front()->OuterSize());
}

void LayerFormHost::DrawLine(PixelPoint from, PixelPoint to, PenValue colour) {
  const PixelSize form = OuterSize();
  for (const auto& output : outputs_) {
    // Each half is rounded down before subtracting, as the figure's centre is: a form 1920 wide on
    // an output 1365 wide shifts by 682 - 960 = -278, where halving the difference would give
    // -277.
    const PixelSize size = output->OuterSize();
    const PixelPoint shift{size.width / 2 - form.width / 2, size.height / 2 - form.height / 2};
    output->CanvasTarget()->DrawLine({from.x + shift.x, from.y + shift.y},
                                     {to.x + shift.x, to.y + shift.y}, colour);
  }
}
