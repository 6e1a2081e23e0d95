// Tick timing of TTimer against a clock the test controls: the first tick one
// interval after arming, no double ticks after a long handler, no ticks while
// disabled; and the application polling its windows' timers.
#include "platform/components/timer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/components/application.h"
#include "tests/unit/support/headless_application.h"

namespace {

using std::chrono::milliseconds;

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() : owner(nullptr), timer(&owner) { timer.SetInterval(2000); }
  // Takes the tick if one is due, counting it.
  bool Tick(int atMilliseconds) {
    const bool due = timer.TakeDueTick(t0 + milliseconds(atMilliseconds));
    if (due) ++ticks;
    return due;
  }
  TComponent owner;
  TTimer timer;
  int ticks = 0;
  const TTimer::Clock::time_point t0{};
};

TEST_F(TimerTest, NothingIsDueBeforeTheTimerIsArmed) {
  EXPECT_FALSE(timer.NextDue().has_value());
  EXPECT_FALSE(Tick(100000));
}

TEST_F(TimerTest, TicksEveryIntervalFromArming) {
  timer.Arm(t0);
  struct Case {
    int at;
    bool fires;
  };
  const Case cases[] = {{1999, false}, {2000, true}, {2000, false},
                        {3999, false}, {4000, true}, {6100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Tick(c.at), c.fires) << "at " << c.at;
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(timer.NextDue(), t0 + milliseconds(8000));
}

TEST_F(TimerTest, TicksMissedDuringALongHandlerCollapseIntoOne) {
  timer.Arm(t0);
  ASSERT_TRUE(Tick(2000));
  // The handler ran until 9.5 s: ticks due at 4, 6 and 8 s are one pending tick.
  EXPECT_TRUE(Tick(9500));
  EXPECT_FALSE(Tick(9500));
  EXPECT_EQ(timer.NextDue(), t0 + milliseconds(10000));
  EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, DisabledTimerDoesNotTick) {
  timer.Arm(t0);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.NextDue().has_value());
  EXPECT_FALSE(Tick(5000));
  EXPECT_EQ(ticks, 0);
}

// A window with two timers, for the application's side of ticking.
class TTwoTimers : public TForm {
 public:
  explicit TTwoTimers(TComponent* owner) : TForm(owner) {}
  TTimer* Timer1 = nullptr;
  TTimer* Timer2 = nullptr;
  void Timer1Timer(TObject* sender) {
    EXPECT_EQ(sender, Timer1);
    ++ticks1;
    if (throwInTick) throw std::runtime_error("tick failed");
  }
  void Timer2Timer(TObject* sender) {
    EXPECT_EQ(sender, Timer2);
    ++ticks2;
  }
  int ticks1 = 0;
  int ticks2 = 0;
  bool throwInTick = false;

  static std::string_view ClassName() { return "TTwoTimers"; }
  static std::string_view StoredDescription() {
    return "object TwoTimers: TTwoTimers\n"
           "  object Timer1: TTimer\n    Interval = 2000\n    OnTimer = Timer1Timer\n  end\n"
           "  object Timer2: TTimer\n    Interval = 1000\n    OnTimer = Timer2Timer\n  end\n"
           "end\n";
  }
  static std::span<const PublishedMethod<TTwoTimers>> PublishedMethods() {
    static const std::array<PublishedMethod<TTwoTimers>, 2> methods = {{
        {"Timer1Timer", &TTwoTimers::Timer1Timer},
        {"Timer2Timer", &TTwoTimers::Timer2Timer},
    }};
    return methods;
  }
  static std::span<const PublishedField<TTwoTimers>> PublishedFields() {
    static const std::array<PublishedField<TTwoTimers>, 2> fields = {
        {{"Timer1", &TTwoTimers::Timer1}, {"Timer2", &TTwoTimers::Timer2}}};
    return fields;
  }
};

class ApplicationTimerTest : public ::testing::Test {
 protected:
  ApplicationTimerTest() {
    StartHeadless(application, {640, 480});
    application.CreateForm(form);
    // Armed when the description was loaded, at an unknown moment: armed
    // again at the test's own.
    form->Timer1->Arm(t0);
    form->Timer2->Arm(t0);
  }
  TApplication application;
  TTwoTimers* form = nullptr;
  const TTimer::Clock::time_point t0{};
};

TEST_F(ApplicationTimerTest, DeliversOneDueTickAtATimeFromItsWindowsTimers) {
  EXPECT_EQ(application.NextTimerDue(), t0 + milliseconds(1000));
  EXPECT_TRUE(application.FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_TRUE(application.FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_FALSE(application.FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_EQ(form->ticks1, 1);
  EXPECT_EQ(form->ticks2, 1);
  form->Timer2->SetEnabled(false);
  EXPECT_EQ(application.NextTimerDue(), t0 + milliseconds(4000));
}

TEST_F(ApplicationTimerTest, AnExceptionInTheHandlerIsShownAndTheTimerKeepsRunning) {
  form->throwInTick = true;
  form->Timer2->SetEnabled(false);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(application.FireDueTimer(t0 + milliseconds(2000)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("tick failed"), std::string::npos);
  EXPECT_EQ(form->Timer1->NextDue(), t0 + milliseconds(4000));
}

}  // namespace
