// The SDL window system: start-up, host registry and the message loop.
#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "platform/sdl/desktop_window_system.h"
#include "platform/sdl/sdl_window_host.h"
#include "platform/sdl/video_drivers.h"
#include "platform/sdl/x11_display.h"
#include "platform/sdl/x11_host_window.h"

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

// The longest the loop sleeps in SDL at a time where it cannot sleep on the
// display's connection itself (Wayland): SDL goes back to sleep after a
// signal, so the end signals are looked at this often.
constexpr int kEndSignalLookMilliseconds = 50;

// Starts SDL's video subsystem; throws, naming the display, when it cannot.
void StartVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
  // An X server whose RandR extension reports no outputs (some virtual and
  // remote ones) has displays all the same, which SDL finds without RandR.
  if (std::string_view(SDL_GetError()).find("No available displays") != std::string_view::npos) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
  }
  throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError() + " (" +
                           DisplaysNamed(Environment) + ")");
}

}  // namespace

std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(const char* const* iconXpm,
                                                        const std::optional<HostWindow>& host) {
  return std::make_unique<SdlWindowSystem>(iconXpm, host);
}

SdlWindowSystem::SdlWindowSystem(const char* const* iconXpm, const std::optional<HostWindow>& host)
    : iconXpm_(iconXpm) {
#if defined(__GLIBC__)
  // A window's drawing surface lets go of its storage while it draws in the
  // window's framebuffer, and takes it again whenever the window changes
  // size. glibc raises its threshold for mapping blocks of their own after
  // such a block is freed, so the next one would come from the heap and stay
  // there for good; a fixed threshold returns every such block.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The program's own handlers end it, even during a pass; SDL's would only
  // queue a quit event for after it.
  WatchEndSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Neither window keeps the desktop's own screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (host) {
    // A host's window is an X window, whatever else the session offers.
    if (Environment("DISPLAY") == nullptr || *Environment("DISPLAY") == '\0')
      throw std::runtime_error("cannot open the display: DISPLAY is not set");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  } else {
    const VideoDriverChoice choice = ChooseVideoDrivers(Environment);
    if (!choice.problem.empty())
      throw std::runtime_error("cannot open the display: " + choice.problem);
    if (choice.drivers) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers->c_str());
  }
  // Before SDL opens its connections: SDL puts back, when it closes them,
  // whatever handler it found, and closing is where a late error shows up.
  // Setting them needs no X server, so this costs Wayland nothing.
  InstallDisplayErrorHandlers();
  StartVideo();
  const char* driver = SDL_GetCurrentVideoDriver();
  onX11_ = driver != nullptr && std::string_view(driver) == "x11";
  if (onX11_) {
    // X11's own shared-memory framebuffer: updating a small rectangle costs
    // that rectangle, where a texture-backed one would go through a GL
    // renderer. Wayland has no such framebuffer, so only here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (host) {
    hostWindow_ = FindHostWindow(*host);
    // Its destruction comes only as an X event of its own.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL would otherwise mark the host's window as a drop target.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_DISABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_DISABLE);
  }
}

SdlWindowSystem::~SdlWindowSystem() {
  hosts_.clear();  // their windows go before the video subsystem
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowHost& SdlWindowSystem::CreateHost(TForm& form) {
  if (hostWindow_) return *hosts_.emplace_back(std::make_unique<SdlWindowHost>(form, *hostWindow_));
  return *hosts_.emplace_back(std::make_unique<SdlWindowHost>(form, iconXpm_, onX11_));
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
  // Under X11 the loop sleeps on the X connection and on the end signals'
  // pipe together, so a signal wakes it at once and nothing else does.
  if (onX11_ && !hosts_.empty()) {
    WaitForDisplay(hosts_.front()->Window(), milliseconds, EndSignalDescriptor());
    return;
  }
  // Elsewhere SDL sleeps, and goes back to sleep after a signal: the end
  // signals are looked at this often.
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
    case SDL_SYSWMEVENT:
      for (const auto& host : hosts_) host->OnSystemMessage(*event.syswm.msg);
      break;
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

bool SdlWindowSystem::EndedFromOutside() const {
  if (EndSignalled()) return true;
  return std::any_of(hosts_.begin(), hosts_.end(),
                     [](const auto& host) { return host->HostWindowGone(); });
}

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
