// The end signals: each one is noted, wakes a sleeper in poll() and no
// longer ends the process by itself; without one, nothing is noted. Each
// case runs in a child process of its own, since the note cannot be taken
// back.
#include "platform/saver/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// In the child: 0 if `signal` was noted and woke the descriptor, and
// neither was so before.
int NotedAfter(int signal) {
  WatchEndSignals();
  pollfd wake{EndSignalDescriptor(), POLLIN, 0};
  const bool quietBefore = !EndSignalled() && poll(&wake, 1, 0) == 0;
  std::raise(signal);
  return quietBefore && EndSignalled() && poll(&wake, 1, 0) == 1 ? 0 : 1;
}

// In the child: 0 if `signal`, sent while blocked (as by a host that starts
// the program with it blocked, or before the handlers are in), is noted once
// they are, and a second call changes nothing.
int PendingNotedOnceWatched(int signal) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  std::raise(signal);
  WatchEndSignals();
  const int descriptor = EndSignalDescriptor();
  WatchEndSignals();
  pollfd wake{descriptor, POLLIN, 0};
  return EndSignalled() && poll(&wake, 1, 0) == 1 && EndSignalDescriptor() == descriptor ? 0 : 1;
}

// In the child: 0 if a signal other than the end signals leaves no note.
int QuietAfterOtherSignal() {
  WatchEndSignals();
  std::signal(SIGUSR1, SIG_IGN);
  std::raise(SIGUSR1);
  pollfd wake{EndSignalDescriptor(), POLLIN, 0};
  return EndSignalled() || poll(&wake, 1, 0) != 0 ? 1 : 0;
}

struct SignalCase {
  std::string name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndSignalsTest : public testing::TestWithParam<SignalCase> {};

TEST_P(EndSignalsTest, IsNotedAndLeavesTheProcessRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam().signal;
  EXPECT_EXIT(std::exit(NotedAfter(signal)), testing::ExitedWithCode(0), "");
}

TEST_P(EndSignalsTest, SentBeforeTheHandlersIsNotedOnceTheyAreIn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam().signal;
  EXPECT_EXIT(std::exit(PendingNotedOnceWatched(signal)), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignalsTest,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                           return param.param.name;
                         });

TEST(EndSignalsOtherTest, OtherSignalsAreNotNoted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(QuietAfterOtherSignal()), testing::ExitedWithCode(0), "");
}

}  // namespace
