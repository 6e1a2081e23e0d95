// The handlers and the note they leave.
#include "platform/saver/end_signals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t endSignalled = 0;

extern "C" void NoteEndSignal(int /*signal*/) { endSignalled = 1; }

}  // namespace

void WatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on; whoever waits looks at the note often enough.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool EndSignalled() { return endSignalled != 0; }
