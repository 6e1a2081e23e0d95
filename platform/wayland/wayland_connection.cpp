// Connecting, the registry's globals, the outputs' descriptions, and
// pumping the two queues.
#include "platform/wayland/wayland_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/desktop/display_choice.h"
#include "platform/saver/end_signals.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// The highest versions the program uses; where a compositor offers older
// ones, those are bound.
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer pixels
constexpr std::uint32_t kShmVersion = 1;
constexpr std::uint32_t kWmBaseVersion = 2;
constexpr std::uint32_t kDecorationVersion = 1;
constexpr std::uint32_t kLayerShellVersion = 3;
constexpr std::uint32_t kSeatVersion = 7;
// The name and description events begin at version 4 of wl_output, so bound at 3 or lower the
// handlers for them only fill their places in the listener.
constexpr std::uint32_t kOutputVersion = 3;

template <class Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
            std::uint32_t offered, std::uint32_t wanted) {
  // The lower version wins: a wl_compositor offered at 6 is bound at 4, one offered at 3 stays at
  // 3, and ShmPresenter then gives its damage in surface coordinates. Binding above the offered
  // version would be a protocol error.
  return static_cast<Proxy*>(
      wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The compositor may take a window that leaves pings unanswered for a hung one. Pings come on the
// main queue, so none is answered while PumpFrameQueue() waits.
void Ping(void* /*data*/, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = {Ping};

// An output's description: only the current mode's refresh rate matters
// here, and the end of the first description.
struct OutputEvents {
  static void Geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, const char*, const char*, std::int32_t) {}
  static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t, std::int32_t,
                   std::int32_t refresh) {
    // The refresh is in millihertz, 59940 for 59.94 Hz. Modes the output merely supports are
    // passed over, or the last one listed would set the pace.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0)
      static_cast<WaylandOutput*>(data)->refreshMilliHertz = refresh;
  }
  static void Scale(void*, wl_output*, std::int32_t) {}
  static void Name(void*, wl_output*, const char*) {}
  static void Description(void*, wl_output*, const char*) {}
};

}  // namespace

// The order is the protocol's own (geometry, mode, done, scale, name, description), since
// libwayland calls the handlers by position.
const wl_output_listener WaylandConnection::kOutputListener = {
    OutputEvents::Geometry, OutputEvents::Mode, WaylandConnection::OutputDone,
    OutputEvents::Scale,    OutputEvents::Name, OutputEvents::Description};

// An output waits in arriving_ until its first "done" and only then is shown to the rest of the
// program. The listener's data pointer outlives the move between lists, because the vectors move
// the unique_ptr and not the WaylandOutput it owns.
void WaylandConnection::OutputDone(void* data, wl_output* /*output*/) {
  auto* output = static_cast<WaylandOutput*>(data);
  WaylandConnection& self = *output->connection;
  const auto it = std::find_if(self.arriving_.begin(), self.arriving_.end(),
                               [output](const auto& o) { return o.get() == output; });
  if (it == self.arriving_.end()) return;  // a later change of its description
  self.outputs_.push_back(std::move(*it));
  // Only an emptied pointer is left here. It goes before the callback runs, so a handler finds the
  // output in one list only.
  self.arriving_.erase(it);
  if (self.onOutputAdded) self.onOutputAdded(*self.outputs_.back());
}

WaylandConnection::WaylandConnection() {
  const char* named = std::getenv("WAYLAND_DISPLAY");
  // Where the socket cannot be found (no XDG_RUNTIME_DIR), the library says
  // so on stderr itself, a second line beside the program's own: so the
  // program says it first. A socket handed over (WAYLAND_SOCKET) needs none.
  if (std::getenv("WAYLAND_SOCKET") == nullptr &&
      !WaylandSocket([](const char* name) -> const char* { return std::getenv(name); }))
    throw std::runtime_error("cannot connect to a Wayland compositor: XDG_RUNTIME_DIR is not set");
  // With null the library picks the socket itself, from WAYLAND_SOCKET first and then
  // WAYLAND_DISPLAY; `named` serves only the error text below.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    throw std::runtime_error(
        std::string("cannot connect to a Wayland compositor: ") + std::strerror(errno) + " (" +
        (named != nullptr && *named != '\0' ? "WAYLAND_DISPLAY=" + std::string(named)
                                            : std::string("WAYLAND_DISPLAY is not set")) +
        ")");
  }
  // Buffer releases and frame callbacks are put on this queue, so a wait inside a frame can
  // dispatch them without running the main queue's handlers (a configure, a close) in the middle
  // of a paint.
  frameQueue_ = wl_display_create_queue(display_);
  registry_ = wl_display_get_registry(display_);
  static const wl_registry_listener listener = {Global, GlobalRemove};
  wl_registry_add_listener(registry_, &listener, this);
  // The globals, then what binding them sent (the outputs' descriptions).
  for (int round = 0; round < 2; ++round) {
    // The first round runs Global(), which sends the binds; the second brings the answers to them.
    // Nobody can have set onOutputAdded yet, so outputs found here have to be read from the list
    // afterwards.
    if (wl_display_roundtrip(display_) < 0) {
      NoteLost("starting");
      throw std::runtime_error("the Wayland compositor failed at the start: " + lostReason_);
    }
  }
  if (compositor_ == nullptr || shm_ == nullptr)
    throw std::runtime_error("the Wayland compositor offers no wl_compositor or no wl_shm");
}

// Proxies go before the queue, and the queue before the display. Each presenter must already be
// gone, as its buffers and frame callback belong to frameQueue_.
WaylandConnection::~WaylandConnection() {
  for (auto* list : {&outputs_, &arriving_}) {
    for (const auto& output : *list) wl_output_destroy(output->output);
  }
  if (layerShell_ != nullptr) {
    // Its destructor request came with version 3; before that the proxy
    // only goes on this side.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(layerShell_)) >= 3) {
      zwlr_layer_shell_v1_destroy(layerShell_);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
    }
  }
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
  wl_event_queue_destroy(frameQueue_);
  // The destroy requests above may still sit in the client's buffer; they are sent before the
  // socket closes.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Runs during the start and again whenever a global appears later. Of each kind but outputs the
// first one is kept and further ones are ignored; every output is added.
void WaylandConnection::Global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WaylandConnection*>(data);
  const std::string_view named = interface;
  if (named == wl_compositor_interface.name && self.compositor_ == nullptr) {
    self.compositor_ =
        Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (named == wl_shm_interface.name && self.shm_ == nullptr) {
    self.shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, kShmVersion);
  } else if (named == xdg_wm_base_interface.name && self.wmBase_ == nullptr) {
    self.wmBase_ =
        Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
    xdg_wm_base_add_listener(self.wmBase_, &kWmBaseListener, nullptr);
  } else if (named == zxdg_decoration_manager_v1_interface.name && self.decorations_ == nullptr) {
    self.decorations_ = Bind<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, kDecorationVersion);
  } else if (named == zwlr_layer_shell_v1_interface.name && self.layerShell_ == nullptr) {
    self.layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                 version, kLayerShellVersion);
  } else if (named == wl_seat_interface.name && self.seatVersion_ == 0) {
    // Only noted, not bound: BindSeat() binds it on demand. A version of 0 stands for no seat,
    // since real versions start at 1.
    self.seatName_ = name;
    self.seatVersion_ = version;
  } else if (named == wl_output_interface.name) {
    self.AddOutput(name, version);
  }
}

void WaylandConnection::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<WaylandOutput>();
  output->name = name;
  output->connection = this;
  output->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, kOutputVersion);
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  arriving_.push_back(std::move(output));
  // Before version 2 there is no "done": the description is complete at
  // the next roundtrip, and nothing here needs more than the output.
  if (version < 2) OutputDone(arriving_.back().get(), nullptr);
}

// Only outputs are followed here; the removal of another global matches no entry and changes
// nothing.
void WaylandConnection::GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
  auto& self = *static_cast<WaylandConnection*>(data);
  for (auto* list : {&self.outputs_, &self.arriving_}) {
    const auto it = std::find_if(list->begin(), list->end(),
                                 [name](const auto& output) { return output->name == name; });
    if (it == list->end()) continue;
    // Told while the output is still whole, so the handler can compare or look it up. One still in
    // arriving_ was never announced, so it goes silently.
    if (list == &self.outputs_ && self.onOutputRemoved) self.onOutputRemoved(**it);
    wl_output_destroy((*it)->output);
    list->erase(it);
    return;
  }
}

// Each call makes a new proxy that the caller owns and must destroy; the connection keeps none.
// Null when no seat was announced.
wl_seat* WaylandConnection::BindSeat() const {
  if (seatVersion_ == 0) return nullptr;
  return Bind<wl_seat>(registry_, seatName_, &wl_seat_interface, seatVersion_, kSeatVersion);
}

// Null for an output whose description is not complete yet; ToplevelHost then keeps the pace it
// has.
WaylandOutput* WaylandConnection::OutputFor(const wl_output* output) const {
  for (const auto& known : outputs_) {
    if (known->output == output) return known.get();
  }
  return nullptr;
}

// The first reason stays, since failures after it are mostly its consequences. A protocol error
// reads like "... while dispatching events: protocol error 3 on xdg_surface"; otherwise the
// display's own error is used, and errno when it has none.
void WaylandConnection::NoteLost(const char* what) {
  if (Lost()) return;
  const int error = wl_display_get_error(display_);
  std::string reason = std::string("lost the connection to the Wayland compositor while ") + what;
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    reason += ": protocol error " + std::to_string(code) + " on " +
              (interface != nullptr ? interface->name : "an unknown object");
  } else if (error != 0) {
    reason += std::string(": ") + std::strerror(error);
  } else {
    reason += std::string(": ") + std::strerror(errno);
  }
  lostReason_ = reason;
}

void WaylandConnection::Flush() {
  if (Lost()) return;
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      NoteLost("sending");
      return;
    }
    // The socket is full: wait, with no time limit, until the compositor has read some, then flush
    // the rest. An interrupted poll just tries again.
    pollfd writable{Descriptor(), POLLOUT, 0};
    if (poll(&writable, 1, -1) < 0 && errno != EINTR) {
      NoteLost("waiting to send");
      return;
    }
  }
}

// Returns once waiting() is false, `until` has passed, an end signal came or the connection is
// lost. It does not say which, so callers look again at what they waited for, as FreeBuffer() does
// with free().
void WaylandConnection::PumpFrameQueue(Clock::time_point until,
                                       const std::function<bool()>& waiting) {
  while (!Lost()) {
    // Dispatched before the deadline is looked at, so an answer already queued counts even when
    // `until` has passed.
    if (wl_display_dispatch_queue_pending(display_, frameQueue_) < 0) {
      NoteLost("dispatching frame events");
      return;
    }
    if (!waiting() || EndSignalled()) return;
    const auto now = Clock::now();
    if (now >= until) return;
    // Nonzero means events are already on the queue, where sleeping could miss them: go round and
    // dispatch them first.
    if (wl_display_prepare_read_queue(display_, frameQueue_) != 0) continue;
    // The commit being waited on may still be unsent, and its answer would then never come.
    Flush();
    // Rounded up: 0.4 ms left becomes 1, where 0 would make poll return at once and the loop spin
    // until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    const int ends = EndSignalDescriptor();
    pollfd sources[2] = {{Descriptor(), POLLIN, 0}, {ends, POLLIN, 0}};
    const int ready = poll(sources, ends >= 0 ? 2 : 1, static_cast<int>(left));
    // A hangup or error is read too, as it is the read that fails and gets the loss noted. Reading
    // sorts events onto both queues; the main queue's stay there for DispatchMain().
    if (ready > 0 && (sources[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if (wl_display_read_events(display_) < 0) NoteLost("reading frame events");
    } else {
      // A prepared read must end in a read or a cancel, or other readers of the display would
      // block.
      wl_display_cancel_read(display_);
    }
  }
}

// Returns how many events were dispatched on both queues, or -1 once the connection is lost.
int WaylandConnection::DispatchMain() {
  if (Lost()) return -1;
  // What came on the frame queue while the loop slept waits for no pass.
  const int frames = wl_display_dispatch_queue_pending(display_, frameQueue_);
  const int dispatched = frames < 0 ? frames : wl_display_dispatch_pending(display_);
  if (dispatched < 0) {
    NoteLost("dispatching events");
    return -1;
  }
  return frames + dispatched;
}

// True means the loop may poll the descriptor and must then call FinishSleep(). False means it
// must not sleep: main queue events are waiting for DispatchMain(), or the connection is lost.
bool WaylandConnection::PrepareToSleep() {
  if (Lost()) return false;
  if (wl_display_prepare_read(display_) != 0) return false;
  reading_ = true;
  Flush();
  // The flush itself may find the connection gone; the prepared read is then given up here, as no
  // FinishSleep() is due after false.
  if (Lost()) {
    wl_display_cancel_read(display_);
    reading_ = false;
    return false;
  }
  return true;
}

// Does nothing unless PrepareToSleep() returned true. It only reads events onto their queues;
// their handlers run at the next DispatchMain().
void WaylandConnection::FinishSleep(bool readable) {
  if (!reading_) return;
  reading_ = false;
  if (!readable) {
    wl_display_cancel_read(display_);
    return;
  }
  if (wl_display_read_events(display_) < 0) NoteLost("reading events");
}
