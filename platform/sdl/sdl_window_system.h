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

#include "platform/window_system.h"

class SdlWindowHost;

class SdlWindowSystem final : public WindowSystem {
 public:
  // Throws, naming the display, when no video driver can start.
  SdlWindowSystem();
  ~SdlWindowSystem() override;

  std::unique_ptr<WindowHost> CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

  // A host going away.
  void Forget(const SdlWindowHost* host);

 private:
  void Dispatch(TApplication& application, const SDL_Event& event);
  void RunHandler(TApplication& application, const std::function<void()>& handler);
  SdlWindowHost* HostOf(Uint32 windowId) const;
  SdlWindowHost* MainHost(TApplication& application) const;

  bool onX11_ = false;
  std::vector<SdlWindowHost*> hosts_;
};
