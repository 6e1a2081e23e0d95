// --background and --overlay: one surface on every output, on the layer
// shell's background or overlay layer, anchored to all four edges with no
// exclusive zone, so that it covers the output whatever panels there are.
// The background takes no input; the overlay takes the keyboard for itself.
//
// The form has one host (LayerFormHost), but every output has a picture of
// its own size (an OutputHost each, with its own surface, pacing and
// frames). The figure draws about the centre of the form's size, which is
// the first output's; each line goes to every output moved by the
// difference between that output's centre and the form's, which is the line
// the figure would draw on a window of that output's size: the centre is
// half the size, rounded down, plus offsets that do not depend on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/components/window_system.h"
#include "platform/desktop/desktop_window_host.h"
#include "platform/saver/saver_options.h"
#include "platform/wayland/shm_presenter.h"

class WaylandConnection;
struct WaylandOutput;
struct wl_surface;
struct zwlr_layer_surface_v1;

class OutputHost final : public DesktopWindowHost {
 public:
  OutputHost(WaylandConnection& connection, WaylandOutput& output, ScreenLayer layer);
  ~OutputHost() override;

  const WaylandOutput& Output() const { return output_; }

  void Show() override {}
  void Close() override {}

  // What the compositor's events call for, on the main queue: a configure
  // to apply (by ApplyConfigure(), from the message loop), and the surface
  // closed for good (its output gone or turned off).
  std::function<void()> onConfigured;
  std::function<void()> onClosed;
  void ApplyConfigure();
  // Whether the program is ending for what the window system has seen (the
  // overlay's input): a pass drawing then is dropped at its next frame.
  std::function<bool()> endedFromOutside;

 protected:
  void Present(std::vector<PixelRect>& rects) override;
  bool DisplayEndsHandler() override;

 private:
  struct Listeners;

  WaylandConnection& connection_;
  WaylandOutput& output_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layerSurface_ = nullptr;
  ShmPresenter presenter_;
  PixelSize pendingSize_;
  std::uint32_t pendingSerial_ = 0;
  bool configureQueued_ = false;
  bool configured_ = false;
};

class LayerFormHost final : public WindowHost, private LineTarget {
 public:
  // `outputs` is the window system's list, kept up to date as outputs come
  // and go; only ever changed between handlers.
  explicit LayerFormHost(const std::vector<std::unique_ptr<OutputHost>>& outputs)
      : outputs_(outputs) {}

  // Takes the first output's size as the form's (none before there is
  // one): called whenever an output comes, goes or changes size.
  void OutputsChanged();
  LineTarget* CanvasTarget() override { return this; }
  void Show() override {}
  void Close() override {}

 private:
  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override;

  const std::vector<std::unique_ptr<OutputHost>>& outputs_;
};
