// The pacing of a pass on screen, against a scripted clock: every line is
// passed on in order, every frame ends after the same count of lines on any
// machine (a surface that learns from the last pass relies on it), a whole
// pass of the figure takes about a second on a fast machine and as long as
// it must on a slow one, frames are shown at the frame rate or as fast as
// they are drawn, and each handler's pace starts afresh.
#include "platform/pacing/paced_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "figure/pass_shape.h"

namespace {

using Clock = PaceEnvironment::Clock;
using std::chrono::duration;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The pace is set so that the figure's pass takes a second: the pass's own
// count is used here, not the pace's, so that a change to either one that
// breaks the second shows.
constexpr auto kPassLines = static_cast<std::uint32_t>(kLinesPerPass);

// Time moves only when the target draws (the machine's cost per line) or the
// pacer sleeps.
class ScriptedScreen : public PaceEnvironment, public LineTarget {
 public:
  explicit ScriptedScreen(Clock::duration costPerLine) : costPerLine_(costPerLine) {}

  Clock::time_point Now() override { return now_; }
  void SleepUntil(Clock::time_point when) override {
    EXPECT_GT(when, now_) << "a sleep that is not needed";
    EXPECT_EQ(unfinishedLines_, 0u) << "a sleep before the lines drawn are finished";
    sleeps_.push_back(when - now_);
    now_ = std::max(now_, when);
  }
  void FinishFrame() override {
    if (unfinishedLines_ > 0) cuts_.push_back(lines_.size());
    unfinishedLines_ = 0;
  }
  void PresentFrame() override {
    if (unfinishedLines_ > 0) cuts_.push_back(lines_.size());
    unfinishedLines_ = 0;
    frames_.push_back(now_);
    linesShown_.push_back(lines_.size());
  }
  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override {
    lines_.push_back({from, to, colour});
    ++unfinishedLines_;
    now_ += costPerLine_;
    if (lines_.size() == stallAtLine_) now_ += stall_;
  }

  void Idle(Clock::duration gap) { now_ += gap; }
  // The machine stops for `stall` after drawing line number `line`.
  void StallAfter(std::size_t line, Clock::duration stall) {
    stallAtLine_ = line;
    stall_ = stall;
  }

  struct Line {
    PixelPoint from, to;
    PenValue colour;
  };
  Clock::time_point now_{};
  Clock::duration costPerLine_;
  std::vector<Clock::duration> sleeps_;
  std::vector<Clock::time_point> frames_;
  std::vector<std::size_t> linesShown_;  // lines drawn at each frame
  // Lines drawn at each frame's end (finished or shown with lines since).
  std::vector<std::size_t> cuts_;
  std::vector<Line> lines_;
  std::size_t unfinishedLines_ = 0;
  std::size_t stallAtLine_ = 0;
  Clock::duration stall_{};
};

// Draws `count` lines as one handler; returns how long the handler took.
Clock::duration RunHandler(PacedLineTarget& paced, ScriptedScreen& screen, std::uint32_t count) {
  const auto start = screen.Now();
  paced.BeginHandler();
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto n = static_cast<std::int32_t>(i);
    paced.DrawLine({n, 0}, {0, n}, n);
  }
  paced.EndHandler();
  return screen.Now() - start;
}

double Seconds(Clock::duration d) { return duration<double>(d).count(); }

TEST(PacedTarget, PassesEveryLineOnInOrder) {
  ScriptedScreen screen(Clock::duration::zero());
  PacedLineTarget paced(screen, screen);
  RunHandler(paced, screen, 10'000);
  ASSERT_EQ(screen.lines_.size(), 10'000u);
  for (std::size_t i = 0; i < screen.lines_.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i);
    ASSERT_EQ(screen.lines_[i].from, (PixelPoint{n, 0}));
    ASSERT_EQ(screen.lines_[i].to, (PixelPoint{0, n}));
    ASSERT_EQ(screen.lines_[i].colour, n);
  }
}

// The frame ends of a pass drawn whole: after every frame's worth of lines.
std::vector<std::size_t> FrameEnds(std::uint32_t frameLines, std::uint32_t lines) {
  std::vector<std::size_t> ends;
  for (std::size_t end = frameLines; end <= lines; end += frameLines) ends.push_back(end);
  if (ends.empty() || ends.back() != lines) ends.push_back(lines);
  return ends;
}

struct MachineCase {
  const char* name;
  Clock::duration costPerLine;
  double minSeconds;  // the pass's duration on screen
  double maxSeconds;
  bool sleeps;
};

void PrintTo(const MachineCase& c, std::ostream* out) {
  *out << c.name << ": " << std::chrono::nanoseconds(c.costPerLine).count()
       << " ns a line, a pass takes " << c.minSeconds << " to " << c.maxSeconds << " s, "
       << (c.sleeps ? "waiting" : "never waiting");
}

class PaceOnMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(PaceOnMachine, TakesItsTimeAndEndsFramesByCount) {
  const MachineCase& c = GetParam();
  ScriptedScreen screen(c.costPerLine);
  PacedLineTarget paced(screen, screen);
  const auto start = screen.Now();
  const double taken = Seconds(RunHandler(paced, screen, kPassLines));
  EXPECT_GE(taken, c.minSeconds);
  EXPECT_LE(taken, c.maxSeconds);
  EXPECT_EQ(!screen.sleeps_.empty(), c.sleeps);

  // 15,000 lines a frame at 60 frames a second, whatever the machine.
  EXPECT_EQ(paced.FrameLines(), 15'000u);
  EXPECT_EQ(screen.cuts_, FrameEnds(paced.FrameLines(), kPassLines));
  // Every frame is shown, the last one when the handler returns, which
  // shows nothing new.
  ASSERT_EQ(screen.frames_.size(), kPassLines / paced.FrameLines() + 1);
  EXPECT_EQ(screen.frames_.back(), screen.Now());
  const PaceSettings settings;
  const auto drawing = c.costPerLine * paced.FrameLines();
  for (std::size_t i = 0; i + 1 < screen.frames_.size(); ++i) {
    EXPECT_EQ(screen.linesShown_[i], (i + 1) * paced.FrameLines()) << "frame " << i;
    // No frame shows a line ahead of its time on the pace; one that keeps
    // up comes at its time exactly, and one that does not as soon as it is
    // drawn.
    const auto due = start + static_cast<std::int64_t>(i + 1) * settings.frameInterval;
    if (c.sleeps) {
      EXPECT_EQ(screen.frames_[i], due) << "frame " << i;
    } else {
      EXPECT_EQ(screen.frames_[i], start + static_cast<std::int64_t>(i + 1) * drawing)
          << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, PaceOnMachine,
    testing::Values(
        // Drawing costs nothing: the pace alone sets the time.
        MachineCase{"Instant", Clock::duration::zero(), 0.9999, 1.0001, true},
        // Half the pace's time per line: waits make up the rest.
        MachineCase{"Fast", std::chrono::nanoseconds(555), 0.9999, 1.0001, true},
        // Twice the pace's time per line: every frame is late, never
        // waits, takes what it takes.
        MachineCase{"Slow", std::chrono::nanoseconds(2222), 1.99, 2.01, false}),
    [](const testing::TestParamInfo<MachineCase>& tested) {
      return std::string(tested.param.name);
    });

TEST(PacedTarget, EachHandlerStartsItsOwnPace) {
  ScriptedScreen screen(Clock::duration::zero());
  PacedLineTarget paced(screen, screen);
  EXPECT_NEAR(Seconds(RunHandler(paced, screen, kPassLines)), 1.0, 0.003);
  // A long idle spell must not count as time in hand for the next pass.
  screen.Idle(std::chrono::seconds(5));
  EXPECT_NEAR(Seconds(RunHandler(paced, screen, kPassLines)), 1.0, 0.003);
  // Nor a short handler as a debt.
  EXPECT_NEAR(Seconds(RunHandler(paced, screen, kPassLines / 2)), 0.5, 0.003);
}

TEST(PacedTarget, LinesOutsideAHandlerAreShownButNeverWaitedFor) {
  ScriptedScreen screen(microseconds(1));
  PacedLineTarget paced(screen, screen);
  for (std::int32_t i = 0; i < 100'000; ++i) paced.DrawLine({0, 0}, {i, i}, 0);
  EXPECT_TRUE(screen.sleeps_.empty());
  // A frame for every frame's worth of lines, shown at once.
  EXPECT_EQ(screen.linesShown_,
            (std::vector<std::size_t>{15'000, 30'000, 45'000, 60'000, 75'000, 90'000}));
}

TEST(PacedTarget, FramesLateByIntervalsGoTogetherAndEndWhereTheyEnd) {
  // The machine stalls in the middle of a pass. The late frame is shown at
  // once; the frames after it that are late too are shown with the first
  // that is on time, which comes at the time and with the lines of a pass
  // that never stalled, as every frame after it does. Every frame, shown or
  // not, ends at the lines it ends at in the pass that never stalled.
  const auto interval = PaceSettings{}.frameInterval;
  ScriptedScreen steady(Clock::duration::zero());
  PacedLineTarget steadyPace(steady, steady);
  RunHandler(steadyPace, steady, kPassLines);
  for (const auto stall : {milliseconds(17), milliseconds(58), milliseconds(200)}) {
    for (const std::size_t at :
         {std::size_t{kPassLines / 2}, std::size_t{kPassLines / 2 + 7'777}}) {
      ScriptedScreen stalled(Clock::duration::zero());
      stalled.StallAfter(at, stall);
      PacedLineTarget stalledPace(stalled, stalled);
      RunHandler(stalledPace, stalled, kPassLines);
      const std::string what =
          std::to_string(stall.count()) + " ms after line " + std::to_string(at);
      EXPECT_EQ(stalled.cuts_, steady.cuts_) << what;
      const std::vector<Clock::time_point>& frames = stalled.frames_;
      std::size_t late = 1;
      while (late < frames.size() && frames[late] - frames[late - 1] <= interval) ++late;
      ASSERT_LT(late + 1, frames.size()) << what << ": no late frame";
      const auto same = std::find(steady.frames_.begin(), steady.frames_.end(), frames[late + 1]);
      ASSERT_NE(same, steady.frames_.end()) << what << ": off the rhythm";
      const auto from = static_cast<std::size_t>(same - steady.frames_.begin());
      EXPECT_EQ(std::vector(frames.begin() + static_cast<std::ptrdiff_t>(late + 1), frames.end()),
                std::vector(same, steady.frames_.end()))
          << what;
      EXPECT_EQ(std::vector(stalled.linesShown_.begin() + static_cast<std::ptrdiff_t>(late + 1),
                            stalled.linesShown_.end()),
                std::vector(steady.linesShown_.begin() + static_cast<std::ptrdiff_t>(from),
                            steady.linesShown_.end()))
          << what;
      // No catch-up: the frames the stall swallowed are not shown, and the
      // frame after the late one shows two frames' lines or more when the
      // stall was two frames long or longer.
      EXPECT_LE(frames.size() + static_cast<std::size_t>(stall / interval),
                steady.frames_.size() + 1)
          << what;
      if (stall >= 2 * interval) {
        EXPECT_GE(stalled.linesShown_[late + 1] - stalled.linesShown_[late],
                  2 * std::size_t{stalledPace.FrameLines()})
            << what;
      }
    }
  }
}

TEST(PacedTarget, AShortHandlerIsShownWhenItReturns) {
  ScriptedScreen screen(Clock::duration::zero());
  PacedLineTarget paced(screen, screen);
  RunHandler(paced, screen, 5);
  ASSERT_EQ(screen.frames_.size(), 1u);
  RunHandler(paced, screen, 0);
  EXPECT_EQ(screen.frames_.size(), 2u);
}

TEST(PacedTarget, TheFrameIntervalCanBeTheDisplays) {
  ScriptedScreen screen(Clock::duration::zero());
  PacedLineTarget paced(screen, screen);
  paced.SetFrameInterval(milliseconds(10));
  RunHandler(paced, screen, kPassLines);
  EXPECT_NEAR(static_cast<double>(screen.frames_.size()), 101.0, 2.0);
}

}  // namespace
