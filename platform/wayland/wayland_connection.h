// The connection to the Wayland compositor and the globals the program
// uses: the compositor, shared memory, the shells, the seat and the outputs.
// It keeps two event queues apart. The main queue (the shells' configures,
// input, outputs coming and going) is dispatched only by the message loop,
// between handlers, so that nothing changes a window under a pass; the frame
// queue (frame callbacks, buffer releases) is pumped while a frame is
// presented, so a pass can wait for the compositor's next frame.
//
// Every failure of the connection is noted once, with its reason, rather
// than thrown: a handler drawing when it happens is abandoned at its next
// frame, and the window system reports it when its loop ends.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zwlr_layer_shell_v1;

class WaylandConnection;

struct WaylandOutput {
  WaylandConnection* connection = nullptr;  // whose output it is
  std::uint32_t name = 0;                   // the registry's
  wl_output* output = nullptr;
  // The current mode's refresh rate; 0 until the compositor has said.
  std::int32_t refreshMilliHertz = 0;
};

class WaylandConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the compositor that WAYLAND_DISPLAY names and learns its
  // globals; throws std::runtime_error, saying why, when it cannot.
  WaylandConnection();
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* Display() const { return display_; }
  int Descriptor() const { return wl_display_get_fd(display_); }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  zxdg_decoration_manager_v1* Decorations() const { return decorations_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  // Binds the first seat, for one listener that is added straight away
  // (the seat tells its capabilities once bound), or null when there is
  // none; the caller destroys it.
  wl_seat* BindSeat() const;
  const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
  WaylandOutput* OutputFor(const wl_output* output) const;
  wl_event_queue* FrameQueue() const { return frameQueue_; }

  // Told, from the main queue's dispatch, of an output that came (once its
  // first description is complete) and of one about to go.
  std::function<void(WaylandOutput&)> onOutputAdded;
  std::function<void(WaylandOutput&)> onOutputRemoved;

  // The frame queue: dispatches what has come, then, while `waiting()` holds
  // and `until` has not passed, sleeps on the connection (and the end
  // signals) and dispatches what comes. Returns at once on an end signal or
  // a lost connection.
  void PumpFrameQueue(Clock::time_point until, const std::function<bool()>& waiting);

  // The main queue, for the message loop: dispatches what has been read,
  // on the frame queue too (the number of events, or -1 once lost);
  // prepares to read before a sleep (false when events are waiting after
  // all) and reads or cancels after it.
  int DispatchMain();
  bool PrepareToSleep();
  void FinishSleep(bool readable);

  // Sends what is buffered, waiting for room in the socket if need be.
  void Flush();

  bool Lost() const { return !lostReason_.empty(); }
  const std::string& LostReason() const { return lostReason_; }
  // Notes a failure of the connection (or the compositor's protocol error),
  // with `what` was being done.
  void NoteLost(const char* what);

 private:
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  // The end of an output's description; the first one announces it.
  static void OutputDone(void* data, wl_output* output);
  static const wl_output_listener kOutputListener;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_event_queue* frameQueue_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  // The first seat's registry name and version; bound only when wanted.
  std::uint32_t seatName_ = 0;
  std::uint32_t seatVersion_ = 0;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  // Outputs bound whose first description has not ended yet.
  std::vector<std::unique_ptr<WaylandOutput>> arriving_;
  bool reading_ = false;
  std::string lostReason_;
};
