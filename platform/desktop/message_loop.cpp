// The loop's order of things: an end first, then events, then the due tick.
#include "platform/desktop/message_loop.h"

#include <poll.h>

#include "platform/components/application.h"
#include "platform/desktop/desktop_window_host.h"
#include "platform/pacing/event_wait.h"
#include "platform/saver/end_signals.h"

void MessageLoop::Run(TApplication& application) {
  while (!application.Terminated()) {
    if (EndSignalled() || display_.EndedFromOutside()) {
      application.Terminate();
      break;
    }
    if (display_.DispatchOne(*this, application)) continue;
    const int wait = EventWaitMilliseconds(application.NextTimerDue(), TTimer::Clock::now());
    if (wait != 0) {
      Sleep(wait);
      continue;
    }
    // Nothing waiting: now a tick may run, if one is due.
    const auto now = TTimer::Clock::now();
    const auto due = application.NextTimerDue();
    if (due && *due <= now) RunHandler(application, [&] { application.FireDueTimer(now); });
  }
}

void MessageLoop::Sleep(int milliseconds) {
  if (!display_.PrepareToSleep()) return;
  const int ends = EndSignalDescriptor();
  pollfd sources[2] = {{display_.Descriptor(), POLLIN, 0}, {ends, POLLIN, 0}};
  const int ready = poll(sources, ends >= 0 ? 2 : 1, milliseconds);
  display_.Woken(ready > 0 && (sources[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
}

void MessageLoop::RunHandler(TApplication& application, const std::function<void()>& handler) {
  try {
    for (DesktopWindowHost* host : hosts_) host->BeginHandler();
    handler();
    for (DesktopWindowHost* host : hosts_) host->EndHandler();
  } catch (const EndSignalledDuringHandler&) {
    // The rest of the pass is dropped; the program ends as the loop goes on.
    application.Terminate();
  }
}
