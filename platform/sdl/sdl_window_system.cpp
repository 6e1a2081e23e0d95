// The SDL window system: start-up, host registry and the message loop.
#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/components/application.h"
#include "platform/components/form.h"
#include "platform/pacing/event_wait.h"
#include "platform/saver/end_signals.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/sdl_window_host.h"
#include "platform/sdl/sdl_window_system_factory.h"
#include "platform/sdl/video_drivers.h"

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

// The longest the loop sleeps in SDL at a time: SDL goes back to sleep after a
// signal, so the end signals are looked at this often.
constexpr int kEndSignalLookMilliseconds = 50;

// Starts SDL's video subsystem; throws, naming the display, when it cannot.
void StartVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
  throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError() + " (" +
                           DisplaysNamed(Environment) + ")");
}

}  // namespace

std::unique_ptr<WindowSystem> CreateSdlWindowSystem(const WindowIcon& icon) {
  return std::make_unique<SdlWindowSystem>(icon);
}

SdlWindowSystem::SdlWindowSystem(const WindowIcon& icon) : icon_(icon) {
  // The program's own handlers end it, even during a pass; SDL's would only
  // queue a quit event for after it.
  WatchEndSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window does not keep the desktop's own screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  StartVideo();
}

SdlWindowSystem::~SdlWindowSystem() {
  hosts_.clear();  // their windows go before the video subsystem
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowHost& SdlWindowSystem::CreateHost(TForm& form) {
  return *hosts_.emplace_back(std::make_unique<SdlWindowHost>(form, icon_));
}

void SdlWindowSystem::Run(TApplication& application) {
  while (!application.Terminated()) {
    if (EndedFromOutside()) {
      application.Terminate();
      break;
    }
    SDL_Event event;
    if (SDL_PollEvent(&event) != 0) {
      Dispatch(application, event);
      continue;
    }
    const int wait = EventWaitMilliseconds(application.NextTimerDue(), TTimer::Clock::now());
    if (wait != 0) {
      WaitForEvents(wait);
      continue;
    }
    // Nothing waiting: now a tick may run, if one is due.
    const auto now = TTimer::Clock::now();
    const auto due = application.NextTimerDue();
    if (due && *due <= now) RunHandler(application, [&] { application.FireDueTimer(now); });
  }
}

void SdlWindowSystem::WaitForEvents(int milliseconds) {
  // SDL sleeps, and goes back to sleep after a signal: the end signals are
  // looked at this often.
  if (milliseconds < 0 || milliseconds > kEndSignalLookMilliseconds)
    milliseconds = kEndSignalLookMilliseconds;
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

void SdlWindowSystem::Dispatch(TApplication& application, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // SDL asks the program to end (its last window was asked to close):
      // the main window closes as if its close button had been pressed.
      if (SdlWindowHost* host = MainHost(application)) {
        RunHandler(application, [&] { application.Invoke([host] { host->Form().Close(); }); });
      } else {
        application.Terminate();
      }
      break;
    case SDL_WINDOWEVENT: {
      SdlWindowHost* host = HostOf(event.window.windowID);
      if (host == nullptr) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        RunHandler(application, [&] { application.Invoke([host] { host->Form().Close(); }); });
      } else {
        host->OnWindowEvent(event.window);
      }
      break;
    }
    case SDL_KEYDOWN: {
      const auto key = VirtualKeyFor(event.key.keysym.sym);
      if (!key) break;
      SdlWindowHost* host = HostOf(event.key.windowID);
      if (host == nullptr) host = MainHost(application);
      if (host == nullptr) break;
      const TShiftState shift = ShiftStateFor(event.key.keysym.mod);
      RunHandler(application, [&] {
        application.Invoke([host, key, shift] { host->Form().KeyDown(*key, shift); });
      });
      break;
    }
    default:
      break;
  }
}

void SdlWindowSystem::RunHandler(TApplication& application,
                                 const std::function<void()>& handler) {
  // A handler may draw on any window; each one paces and shows its own.
  try {
    for (const auto& host : hosts_) host->BeginHandler();
    handler();
    for (const auto& host : hosts_) host->EndHandler();
  } catch (const EndSignalledDuringHandler&) {
    // The rest of the pass is dropped; the program ends as the loop goes on.
    application.Terminate();
  }
}

bool SdlWindowSystem::EndedFromOutside() const { return EndSignalled(); }

SdlWindowHost* SdlWindowSystem::HostOf(Uint32 windowId) const {
  for (const auto& host : hosts_) {
    if (host->WindowId() == windowId) return host.get();
  }
  return nullptr;
}

SdlWindowHost* SdlWindowSystem::MainHost(TApplication& application) const {
  TForm* const main = application.MainForm();
  if (main == nullptr) return nullptr;
  for (const auto& host : hosts_) {
    if (&host->Form() == main) return host.get();
  }
  return nullptr;
}
