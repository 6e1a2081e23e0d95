// The end signals: each one is noted and no longer ends the process by
// itself; without one, nothing is noted. Each case runs in a child process
// of its own, since the note cannot be taken back.
#include "platform/saver/end_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct SignalCase {
  std::string name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndSignalsTest : public testing::TestWithParam<SignalCase> {};

TEST_P(EndSignalsTest, IsNotedAndLeavesTheProcessRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam().signal;
  EXPECT_EXIT(
      {
        WatchEndSignals();
        const bool before = EndSignalled();
        std::raise(signal);
        std::exit(!before && EndSignalled() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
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
  EXPECT_EXIT(
      {
        WatchEndSignals();
        std::signal(SIGUSR1, SIG_IGN);
        std::raise(SIGUSR1);
        std::exit(EndSignalled() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
