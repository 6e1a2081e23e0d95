// The Wayland window system: the connection, the hosts of the one form, and
// the display's side of the desktop message loop. Everything the
// compositor's events call for that touches a window or runs a handler is
// queued as they are dispatched and done one at a time by DispatchOne(),
// between handlers, in the order the events came.
#include "platform/wayland/wayland_window_system.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/components/application.h"
#include "platform/components/form.h"
#include "platform/desktop/message_loop.h"
#include "platform/saver/end_signals.h"
#include "platform/wayland/layer_hosts.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/toplevel_host.h"
#include "platform/wayland/wayland_connection.h"

namespace {

class WaylandWindowSystem final : public WindowSystem, private DisplayEvents {
 public:
  explicit WaylandWindowSystem(std::optional<ScreenLayer> layer);
  ~WaylandWindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  using Action = std::function<void(MessageLoop&, TApplication&)>;

  // DisplayEvents
  int Descriptor() const override { return connection_.Descriptor(); }
  bool DispatchOne(MessageLoop& loop, TApplication& application) override;
  bool PrepareToSleep() override;
  void Woken(bool readable) override { connection_.FinishSleep(readable); }
  bool EndedFromOutside() const override {
    return EndSignalled() || connection_.Lost() || endedByInput_;
  }

  void AddOutput(WaylandOutput& output);
  void RemoveOutput(const WaylandOutput& output);
  void KeyPressed(std::optional<Word> key, TShiftState shift);
  void SyncLoopHosts();

  std::optional<ScreenLayer> layer_;
  WaylandConnection connection_;
  std::unique_ptr<SeatInput> input_;
  TForm* form_ = nullptr;
  std::unique_ptr<ToplevelHost> toplevel_;
  std::vector<std::unique_ptr<OutputHost>> outputs_;
  std::unique_ptr<LayerFormHost> layerForm_;
  std::deque<Action> actions_;
  // The overlay has seen a key, a button or the pointer move.
  bool endedByInput_ = false;
  MessageLoop loop_{*this};
};

WaylandWindowSystem::WaylandWindowSystem(std::optional<ScreenLayer> layer) : layer_(layer) {
  WatchEndSignals();
  if (layer_) {
    if (connection_.LayerShell() == nullptr) {
      throw std::runtime_error(
          std::string("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1), "
                      "which ") +
          (*layer_ == ScreenLayer::kBackground ? "--background" : "--overlay") + " needs");
    }
  } else if (connection_.WmBase() == nullptr) {
    throw std::runtime_error("the Wayland compositor offers no xdg_wm_base for a window");
  }
  // The background takes no input at all; the window its keys, between
  // passes; the overlay its keys and the pointer, which end it at once, in
  // the middle of a pass too: they come on the frame queue, which a pass
  // reads at every frame.
  SeatInput::Handlers handlers;
  if (layer_ == ScreenLayer::kOverlay) {
    handlers.keyPressed = [this](std::optional<Word>, TShiftState) { endedByInput_ = true; };
    handlers.pointerActivity = [this] { endedByInput_ = true; };
    input_ = std::make_unique<SeatInput>(connection_.Display(), connection_.BindSeat(),
                                         connection_.FrameQueue(), true, std::move(handlers));
  } else if (!layer_) {
    handlers.keyPressed = [this](std::optional<Word> key, TShiftState shift) {
      KeyPressed(key, shift);
    };
    handlers.pointerActivity = [] {};
    input_ = std::make_unique<SeatInput>(connection_.Display(), connection_.BindSeat(), nullptr,
                                         false, std::move(handlers));
  }
}

WaylandWindowSystem::~WaylandWindowSystem() {
  connection_.onOutputAdded = nullptr;
  connection_.onOutputRemoved = nullptr;
  loop_.RemoveHosts();
  layerForm_.reset();
  outputs_.clear();
  toplevel_.reset();
  input_.reset();
}

WindowHost& WaylandWindowSystem::CreateHost(TForm& form) {
  if (form_ != nullptr) throw std::logic_error("the Wayland window system has one window");
  form_ = &form;
  if (!layer_) {
    toplevel_ = std::make_unique<ToplevelHost>(connection_, form);
    toplevel_->onConfigured = [this] {
      actions_.emplace_back([this](MessageLoop&, TApplication&) { toplevel_->ApplyConfigure(); });
    };
    toplevel_->onCloseRequested = [this] {
      // As the close button does anywhere: the form closes.
      actions_.emplace_back([this](MessageLoop& loop, TApplication& application) {
        loop.RunHandler(application, [&] { application.Invoke([this] { form_->Close(); }); });
      });
    };
    SyncLoopHosts();
    return *toplevel_;
  }
  layerForm_ = std::make_unique<LayerFormHost>(outputs_);
  connection_.onOutputAdded = [this](WaylandOutput& output) { AddOutput(output); };
  connection_.onOutputRemoved = [this](WaylandOutput& output) { RemoveOutput(output); };
  for (const auto& output : connection_.Outputs()) AddOutput(*output);
  return *layerForm_;
}

void WaylandWindowSystem::AddOutput(WaylandOutput& output) {
  auto host = std::make_unique<OutputHost>(connection_, output, *layer_);
  OutputHost* added = host.get();
  host->endedFromOutside = [this] { return endedByInput_; };
  host->onConfigured = [this, added] {
    actions_.emplace_back([this, added](MessageLoop&, TApplication&) {
      // Only while the output is still there.
      for (const auto& kept : outputs_) {
        if (kept.get() == added) kept->ApplyConfigure();
      }
      layerForm_->OutputsChanged();
    });
  };
  host->onClosed = [this, added] {
    actions_.emplace_back([this, added](MessageLoop&, TApplication&) {
      std::erase_if(outputs_, [added](const auto& kept) { return kept.get() == added; });
      SyncLoopHosts();
    });
  };
  outputs_.push_back(std::move(host));
  SyncLoopHosts();
}

void WaylandWindowSystem::RemoveOutput(const WaylandOutput& output) {
  // Called while the main queue is dispatched, never in a handler: the
  // output's surface goes before the output.
  std::erase_if(outputs_, [&output](const auto& host) { return &host->Output() == &output; });
  SyncLoopHosts();
}

void WaylandWindowSystem::SyncLoopHosts() {
  loop_.RemoveHosts();
  if (toplevel_) loop_.AddHost(*toplevel_);
  for (const auto& host : outputs_) loop_.AddHost(*host);
  if (layerForm_) layerForm_->OutputsChanged();
}

void WaylandWindowSystem::KeyPressed(std::optional<Word> key, TShiftState shift) {
  if (!key) return;
  actions_.emplace_back([this, key, shift](MessageLoop& loop, TApplication& application) {
    loop.RunHandler(application, [&] {
      application.Invoke([this, key, shift] { form_->KeyDown(*key, shift); });
    });
  });
}

bool WaylandWindowSystem::DispatchOne(MessageLoop& loop, TApplication& application) {
  if (actions_.empty()) {
    const int dispatched = connection_.DispatchMain();
    if (dispatched <= 0) return false;
    if (actions_.empty()) return true;
  }
  const Action action = std::move(actions_.front());
  actions_.pop_front();
  action(loop, application);
  return true;
}

bool WaylandWindowSystem::PrepareToSleep() {
  if (!actions_.empty()) return false;
  return connection_.PrepareToSleep();
}

void WaylandWindowSystem::Run(TApplication& application) {
  loop_.Run(application);
  if (connection_.Lost()) throw std::runtime_error(connection_.LostReason());
}

}  // namespace

std::unique_ptr<WindowSystem> CreateWaylandWindowSystem(std::optional<ScreenLayer> layer) {
  return std::make_unique<WaylandWindowSystem>(layer);
}
