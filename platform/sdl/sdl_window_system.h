// The desktop window system on SDL2: starting the video subsystem (which is
// where a missing display is found), the windows' hosts, and the message
// loop. The loop runs on one thread: it sleeps until an event comes, the next
// timer tick is due or an end signal comes, hands events over one at a time,
// and delivers a tick only when no event is waiting. While a handler runs (a
// whole pass), nothing else is dispatched, except that an end signal
// (SIGTERM, SIGINT, SIGHUP) ends the program at the handler's next frame.
//
// As a screen saver, every window is drawn in the host's X window instead of
// one of our own, and the program ends quietly when the host destroys it.
#pragma once

#include <SDL_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/components/window_system.h"
#include "platform/saver/saver_options.h"

class SdlWindowHost;

class SdlWindowSystem final : public WindowSystem {
 public:
  // Throws, naming the display, when no video driver can start, or when
  // `host` names no window. Every window of our own gets `iconXpm` (XPM3
  // text) as its icon; with `host`, the windows are drawn in the host's.
  SdlWindowSystem(const char* const* iconXpm, const std::optional<HostWindow>& host);
  ~SdlWindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  void Dispatch(TApplication& application, const SDL_Event& event);
  // Sleeps until an event may be waiting, an end signal comes, or
  // `milliseconds` pass (never, when negative).
  void WaitForEvents(int milliseconds);
  void RunHandler(TApplication& application, const std::function<void()>& handler);
  // Whether the program is to end without a handler's say: an end signal,
  // or the host's window gone.
  bool EndedFromOutside() const;
  SdlWindowHost* HostOf(Uint32 windowId) const;
  SdlWindowHost* MainHost(TApplication& application) const;

  const char* const* iconXpm_;
  // The host's X window, when drawing in one.
  std::optional<unsigned long> hostWindow_;
  bool onX11_ = false;
  std::vector<std::unique_ptr<SdlWindowHost>> hosts_;
};
