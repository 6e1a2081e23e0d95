// The handlers, the note they leave and the pipe they wake a sleeper with.
#include "platform/saver/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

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
  static bool watching = false;
  if (watching) return;
  watching = true;
  sigset_t ends;
  sigemptyset(&ends);
  for (const int signal : kEndSignals) sigaddset(&ends, signal);
  sigprocmask(SIG_BLOCK, &ends, nullptr);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = pipeEnds[0];
    wakeWrite = pipeEnds[1];
  }
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  // One handler at a time: each writes the same byte.
  action.sa_mask = ends;
  // Calls under way go on; whoever sleeps wakes through the pipe or looks
  // at the note often enough.
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
  sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

bool EndSignalled() { return endSignalled != 0; }

int EndSignalDescriptor() { return wakeRead; }
