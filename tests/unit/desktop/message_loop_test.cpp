// The desktop message loop against a scripted display: every event waiting
// is handed over, one at a time and in order, before the loop ends or
// sleeps; it sleeps on the display's descriptor and wakes when that becomes
// readable or an end signal comes; and a display that says the program ends
// ends it.
#include "platform/desktop/message_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "platform/components/application.h"
#include "platform/saver/end_signals.h"
#include "recording_host.h"

namespace {

constexpr PenValue kWhite = 0x00FFFFFF;

// Events are numbers; event 0 ends the program. Bytes written to the pipe
// become events once the loop wakes.
class ScriptedDisplay final : public DisplayEvents {
 public:
  ScriptedDisplay() {
    if (pipe(pipe_) != 0) ADD_FAILURE() << "no pipe";
  }
  ~ScriptedDisplay() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }

  int Descriptor() const override { return pipe_[0]; }
  bool DispatchOne(MessageLoop& loop, TApplication& application) override {
    if (waiting.empty()) return false;
    const int event = waiting.front();
    waiting.pop_front();
    handled.push_back(event);
    if (event == 0) ended = true;
    if (event == kDrawingEvent) loop.RunHandler(application, drawing);
    return true;
  }
  bool PrepareToSleep() override {
    ++sleeps;
    if (!eventsAppearOnPreparing.empty()) {
      waiting.insert(waiting.end(), eventsAppearOnPreparing.begin(), eventsAppearOnPreparing.end());
      eventsAppearOnPreparing.clear();
      return false;
    }
    return true;
  }
  void Woken(bool readable) override {
    if (!readable) return;
    char byte = 0;
    if (read(pipe_[0], &byte, 1) == 1) waiting.push_back(byte);
  }
  bool EndedFromOutside() const override { return ended; }

  void Send(char event) const { ASSERT_EQ(write(pipe_[1], &event, 1), 1); }

  static constexpr int kDrawingEvent = 7;
  std::deque<int> waiting;
  std::vector<int> eventsAppearOnPreparing;
  std::vector<int> handled;
  std::function<void()> drawing;
  int sleeps = 0;
  bool ended = false;

 private:
  int pipe_[2] = {-1, -1};
};

TEST(MessageLoop, HandsOverEveryWaitingEventInOrderBeforeItEnds) {
  ScriptedDisplay display;
  display.waiting = {3, 1, 2, 0};
  MessageLoop loop(display);
  TApplication application;
  loop.Run(application);
  EXPECT_EQ(display.handled, std::vector<int>({3, 1, 2, 0}));
  EXPECT_EQ(display.sleeps, 0);
  EXPECT_TRUE(application.Terminated());
}

TEST(MessageLoop, SleepsOnTheDisplaysDescriptorUntilItIsReadable) {
  ScriptedDisplay display;
  MessageLoop loop(display);
  TApplication application;
  // Without a timer the loop sleeps for good: only the descriptor wakes it.
  std::thread sender([&] {
    display.Send(5);
    display.Send(0);
  });
  loop.Run(application);
  sender.join();
  EXPECT_EQ(display.handled, std::vector<int>({5, 0}));
  EXPECT_GE(display.sleeps, 1);
}

TEST(MessageLoop, DoesNotSleepWhenAnEventTurnsUpAsItPrepares) {
  ScriptedDisplay display;
  display.eventsAppearOnPreparing = {4, 0};
  MessageLoop loop(display);
  TApplication application;
  loop.Run(application);
  EXPECT_EQ(display.handled, std::vector<int>({4, 0}));
  EXPECT_EQ(display.sleeps, 1);
}

TEST(MessageLoop, RunsAnEventsHandlerBetweenTheHostsBeginAndEnd) {
  ScriptedDisplay display;
  RecordingHost host;
  host.SetGeometry({32, 32}, {});
  host.shown.clear();
  display.drawing = [&] { host.CanvasTarget()->DrawLine({0, 0}, {31, 31}, kWhite); };
  display.waiting = {ScriptedDisplay::kDrawingEvent, 0};
  MessageLoop loop(display);
  loop.AddHost(host);
  TApplication application;
  loop.Run(application);
  // The end of the handler shows what it drew.
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().pixels[10 * 32 + 10], 0xFFFFFFu);
}

// In a child process: 0 when an end signal wakes a loop asleep with no
// timer and nothing from the display, and ends it.
int EndedBySignalWhileAsleep() {
  WatchEndSignals();
  ScriptedDisplay display;
  MessageLoop loop(display);
  TApplication application;
  std::thread signaller([] { std::raise(SIGTERM); });
  loop.Run(application);
  signaller.join();
  return application.Terminated() && display.handled.empty() ? 0 : 1;
}

TEST(MessageLoopEndSignal, WakesTheSleepingLoopAndEndsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(EndedBySignalWhileAsleep()), testing::ExitedWithCode(0), "");
}

}  // namespace
