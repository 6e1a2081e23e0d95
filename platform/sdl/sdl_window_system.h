// The desktop window system on SDL2: starting the video subsystem (which is
// where a missing display is found), the windows' hosts, and the message
// loop. The loop runs on one thread: it sleeps until an event comes, the next
// timer tick is due or an end signal comes, hands events over one at a time,
// and delivers a tick only when no event is waiting. While a handler runs (a
// whole pass), nothing else is dispatched, except that an end signal
// (SIGTERM, SIGINT, SIGHUP) ends the program at the handler's next frame.
// SDL serves Wayland sessions only; X11 has a window system of its own.
#pragma once

#include <SDL_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/components/window_system.h"
#include "platform/desktop/window_icon.h"

class SdlWindowHost;

class SdlWindowSystem final : public WindowSystem {
 public:
  // Throws, naming the display, when SDL's Wayland driver cannot start.
  // Every window gets `icon`.
  explicit SdlWindowSystem(const WindowIcon& icon);
  ~SdlWindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  void Dispatch(TApplication& application, const SDL_Event& event);
  // Sleeps until an event may be waiting, an end signal comes, or
  // `milliseconds` pass (never, when negative).
  void WaitForEvents(int milliseconds);
  void RunHandler(TApplication& application, const std::function<void()>& handler);
  // Whether the program is to end without a handler's say: an end signal.
  bool EndedFromOutside() const;
  SdlWindowHost* HostOf(Uint32 windowId) const;
  SdlWindowHost* MainHost(TApplication& application) const;

  WindowIcon icon_;
  std::vector<std::unique_ptr<SdlWindowHost>> hosts_;
};
