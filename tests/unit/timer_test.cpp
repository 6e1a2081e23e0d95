// Tick timing of TTimer against a clock the test controls: the first tick one
// interval after arming, no double ticks after a long handler, no ticks while
// disabled.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/application.h"

namespace {

using std::chrono::milliseconds;

// Drives a timer with time points made by hand, so that no test sleeps or reads a clock. The
// fixture sets a 2000 ms interval and a counting handler but leaves the timer unarmed; a test arms
// it at t0, then asks FireIfDue about chosen moments and NextDue about the schedule. Most tests
// compare ticks at the end, and one goes through the shared Application instead of the timer
// itself.
class TimerTest : public ::testing::Test {
 protected:
  TimerTest() : owner(nullptr), timer(&owner) {
    timer.SetInterval(2000);
    timer.OnTimer = [this](TObject* sender) {
      ++ticks;
      EXPECT_EQ(sender, &timer);
    };
  }
  // Declared before the timer, which is given its address: members are built in this order and
  // destroyed in reverse, so the owner outlives the timer.
  TComponent owner;
  TTimer timer;
  int ticks = 0;
  const TTimer::Clock::time_point t0{};
};

TEST_F(TimerTest, NothingIsDueBeforeTheTimerIsArmed) {
  EXPECT_FALSE(timer.NextDue().has_value());
  EXPECT_FALSE(timer.FireIfDue(t0 + milliseconds(100000)));
}

TEST_F(TimerTest, TicksEveryIntervalFromArming) {
  timer.Arm(t0);
  struct Case {
    int at;
    bool fires;
  };
  // The tick at 2000 moves the due time to 4000, so asking again at 2000 finds nothing. The tick
  // at 6100 is 100 ms late, yet the next is due at 8000, not 8100: due times stay on multiples
  // counted from arming.
  const Case cases[] = {{1999, false}, {2000, true}, {2000, false},
                        {3999, false}, {4000, true}, {6100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(timer.FireIfDue(t0 + milliseconds(c.at)), c.fires) << "at " << c.at;
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(timer.NextDue(), t0 + milliseconds(8000));
}

TEST_F(TimerTest, TicksMissedDuringALongHandlerCollapseIntoOne) {
  timer.Arm(t0);
  ASSERT_TRUE(timer.FireIfDue(t0 + milliseconds(2000)));
  // The handler ran until 9.5 s: ticks due at 4, 6 and 8 s are one pending tick.
  EXPECT_TRUE(timer.FireIfDue(t0 + milliseconds(9500)));
  EXPECT_FALSE(timer.FireIfDue(t0 + milliseconds(9500)));
  // The first multiple of the interval after 9500, not 9500 plus 2000.
  EXPECT_EQ(timer.NextDue(), t0 + milliseconds(10000));
  EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, DisabledTimerDoesNotTick) {
  timer.Arm(t0);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.NextDue().has_value());
  EXPECT_FALSE(timer.FireIfDue(t0 + milliseconds(5000)));
  EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, ApplicationDeliversOneDueTickAtATime) {
  TTimer other(&owner);
  other.SetInterval(1000);
  int otherTicks = 0;
  other.OnTimer = [&otherTicks](TObject*) { ++otherTicks; };
  timer.Arm(t0);
  other.Arm(t0);
  EXPECT_EQ(Application->NextTimerDue(), t0 + milliseconds(1000));
  EXPECT_TRUE(Application->FireDueTimer(t0 + milliseconds(2000)));
  // At 2000 both timers are due, and each call delivers one tick. The third call finds none, and
  // the sum is checked because the order of the two does not matter here.
  EXPECT_TRUE(Application->FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_FALSE(Application->FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_EQ(ticks + otherTicks, 2);
}

TEST_F(TimerTest, AnExceptionInTheHandlerIsShownAndTheTimerKeepsRunning) {
  // Replaces the fixture's handler, so ticks stays 0 here. The exception must end inside
  // FireIfDue, which still reports a tick and moves the due time on to 4000.
  timer.OnTimer = [](TObject*) { throw std::runtime_error("tick failed"); };
  timer.Arm(t0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(timer.FireIfDue(t0 + milliseconds(2000)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("tick failed"), std::string::npos);
  EXPECT_EQ(timer.NextDue(), t0 + milliseconds(4000));
}

}  // namespace
