// The desktop window system on SDL2: starting the video subsystem (which is
// where a missing display is found), the windows' hosts, and the message
// loop. The loop runs on one thread: it sleeps in SDL until an event comes or
// the next timer tick is due, hands events over one at a time, and delivers
// a tick only when no event is waiting. While a handler runs (a whole pass),
// nothing else is dispatched.
#pragma once

#include <SDL_events.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/components/window_system.h"

class SdlWindowHost;

class SdlWindowSystem final : public WindowSystem {
 public:
  // Throws, naming the display, when no video driver can start. Every
  // window gets `iconXpm` (XPM3 text) as its icon.
  explicit SdlWindowSystem(const char* const* iconXpm);
  ~SdlWindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  void Dispatch(TApplication& application, const SDL_Event& event);
  void RunHandler(TApplication& application, const std::function<void()>& handler);
  SdlWindowHost* HostOf(Uint32 windowId) const;
  SdlWindowHost* MainHost(TApplication& application) const;

  const char* const* iconXpm_;
  bool onX11_ = false;
  std::vector<std::unique_ptr<SdlWindowHost>> hosts_;
};
