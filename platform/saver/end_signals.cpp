// The handlers, the note they leave and the pipe they wake a sleeper with.
#include "platform/saver/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t endSignalled = 0;
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void NoteEndSignal(int /*signal*/) {
  // Only async-signal-safe calls; errno is the interrupted code's.
  const int savedErrno = errno;
  endSignalled = 1;
  static constexpr char kByte = 0;
  // A full pipe is already readable.
  [[maybe_unused]] const auto written = write(wakeWrite, &kByte, 1);
  errno = savedErrno;
}

}  // namespace

void WatchEndSignals() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on; whoever sleeps wakes through the pipe or looks
  // at the note often enough.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool EndSignalled() { return endSignalled != 0; }

int EndSignalDescriptor() { return wakeRead; }
