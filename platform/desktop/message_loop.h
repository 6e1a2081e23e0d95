// The desktop message loop, for any display that talks through one file
// descriptor. It runs on one thread: it sleeps on the display's descriptor
// and the end signals' pipe together, until an event may be waiting, the
// next timer tick is due or an end signal comes; it hands events over one at
// a time and delivers a tick only when no event is waiting. While a handler
// runs (a whole pass), nothing else is dispatched, except that an end signal
// (SIGTERM, SIGINT, SIGHUP) ends the program at the handler's next frame.
//
// The display's side is a DisplayEvents: it dispatches what has come, and
// says when the program is to end without a handler's say (a host's window
// gone, the connection lost).
#pragma once

#include <functional>
#include <vector>

class TApplication;
class DesktopWindowHost;
class MessageLoop;

class DisplayEvents {
 public:
  virtual ~DisplayEvents() = default;
  // The descriptor that becomes readable when the display has sent
  // something.
  virtual int Descriptor() const = 0;
  // Handles one event that has come, reading what the display has sent
  // without waiting for more; false when none was waiting. Handlers that an
  // event calls for go through `loop.RunHandler()`.
  virtual bool DispatchOne(MessageLoop& loop, TApplication& application) = 0;
  // Straight before the loop sleeps: sends what is buffered. False when an
  // event is waiting after all, and the loop does not sleep.
  virtual bool PrepareToSleep() = 0;
  // After the sleep; `readable` when the descriptor woke it.
  virtual void Woken(bool /*readable*/) {}
  // Whether the program is to end now, without a handler's say.
  virtual bool EndedFromOutside() const = 0;
};

class MessageLoop {
 public:
  explicit MessageLoop(DisplayEvents& display) : display_(display) {}

  // The hosts whose windows every handler may draw on; each paces and shows
  // its own. They must outlive the loop's use of them.
  void AddHost(DesktopWindowHost& host) { hosts_.push_back(&host); }
  void RemoveHosts() { hosts_.clear(); }

  // Dispatches events and ticks until the application terminates, an end
  // signal comes or the display says the program ends.
  void Run(TApplication& application);

  // Runs `handler` between every host's BeginHandler() and EndHandler(); an
  // end signal during it drops the rest and terminates the application.
  void RunHandler(TApplication& application, const std::function<void()>& handler);

 private:
  // Sleeps until the display or the end signals' pipe is readable, or
  // `milliseconds` pass (never, when negative).
  void Sleep(int milliseconds);

  DisplayEvents& display_;
  std::vector<DesktopWindowHost*> hosts_;
};
