// The loop's wait for the next tick: forever without one, none once it is
// due, and otherwise rounded up to whole milliseconds so that the loop never
// wakes just before the tick.
#include "platform/pacing/event_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using std::chrono::steady_clock;

struct WaitCase {
  const char* name;
  std::optional<steady_clock::duration> dueIn;  // from now; nothing: no tick
  int milliseconds;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.name << ": ";
  if (c.dueIn) {
    *out << "tick due in " << std::chrono::nanoseconds(*c.dueIn).count() << " ns";
  } else {
    *out << "no tick";
  }
  *out << ", waits " << c.milliseconds << " ms";
}

class EventWait : public testing::TestWithParam<WaitCase> {};

TEST_P(EventWait, LastsUntilTheTick) {
  const WaitCase& c = GetParam();
  const steady_clock::time_point now{std::chrono::hours(1)};
  std::optional<steady_clock::time_point> due;
  if (c.dueIn) due = now + *c.dueIn;
  EXPECT_EQ(EventWaitMilliseconds(due, now), c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    All, EventWait,
    testing::Values(WaitCase{"NoTick", std::nullopt, -1},
                    WaitCase{"Overdue", -std::chrono::milliseconds(5), 0},
                    WaitCase{"DueNow", steady_clock::duration::zero(), 0},
                    WaitCase{"OneNanosecond", std::chrono::nanoseconds(1), 1},
                    WaitCase{"PartOfAMillisecond", std::chrono::microseconds(1500), 2},
                    WaitCase{"WholeMilliseconds", std::chrono::milliseconds(2000), 2000},
                    WaitCase{"BeyondAnInt", std::chrono::hours(24 * 365),
                             std::numeric_limits<int>::max()}),
    [](const testing::TestParamInfo<WaitCase>& tested) { return std::string(tested.param.name); });

}  // namespace
