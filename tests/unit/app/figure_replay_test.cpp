// The program's own passes on a surface that replays them, frame by frame
// against a surface that draws every line as it comes: the pass runs
// through the window's pace (platform/pacing/paced_target.h) on a scripted
// clock, and at every frame it shows the two hold the same pixels, the
// replayed damage holding the plain one. Pass after pass at the stored
// size, at 1920 x 1080 and at a size that clips the figure; with a frame
// that comes late and is shown with the frames after it, a pass whose every
// frame is late, a resize between two passes and one in the middle of a
// pass. The replay must also take over: the first and second passes at a
// size learn every frame between them, the third is painted from what was
// learned, and a late pass and the one after it are painted whole from what
// was learned, since frames end by count however late.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "figure/pass_shape.h"
#include "platform/pacing/paced_target.h"
#include "platform/raster/drawing_surface.h"
#include "tests/unit/figure/figure_fixture.h"

namespace {

using Clock = PaceEnvironment::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::size_t kLinesPerFrame = 15000;
constexpr std::size_t kFramesPerPass = kLinesPerPass / kLinesPerFrame;

// How a pass goes on the scripted machine: its cost per line, a stall after
// a line, a resize after a line.
struct Plan {
  Clock::duration costPerLine{};
  std::size_t stallAfter = SIZE_MAX;
  Clock::duration stall{};
  std::size_t resizeAfter = SIZE_MAX;
  TSize resizeTo;
};

// The window's side of the pace: passes each line to both surfaces, moves
// the scripted clock as the plan says, finishes the replayed surface at
// each frame's end and compares the two at each frame shown, as the window
// shows it (damage taken, then pixels read).
class PacedTwins : public PaceEnvironment, public LineTarget {
 public:
  PacedTwins(DrawingSurface& replayed, DrawingSurface& plain, HeadlessWindowHost& host)
      : replayed_(replayed), plain_(plain), host_(host) {}

  void BeginPass(std::size_t number, const Plan& plan) {
    number_ = number;
    plan_ = plan;
    lines_ = 0;
    shown_ = 0;
    replayed_.BeginPass();
  }
  void EndPass() { replayed_.EndPass(); }
  // Frames shown in the pass, the last (when the handler returns) included.
  std::size_t Shown() const { return shown_; }

  Clock::time_point Now() override { return now_; }
  void SleepUntil(Clock::time_point when) override { now_ = std::max(now_, when); }
  void FinishFrame() override {
    replayed_.Flush();
    plain_.Flush();
  }
  void PresentFrame() override {
    ++shown_;
    const TRect replayedDamage = replayed_.TakeDamage();
    const TRect plainDamage = plain_.TakeDamage();
    ASSERT_EQ(Union(replayedDamage, plainDamage), replayedDamage)
        << "pass " << number_ << ", after " << lines_ << " lines";
    const std::size_t area =
        static_cast<std::size_t>(plain_.Width()) * static_cast<std::size_t>(plain_.Height());
    const std::uint32_t* got = replayed_.Pixels();
    const std::uint32_t* want = plain_.Pixels();
    std::size_t differ = 0;
    for (std::size_t i = 0; i < area; ++i) differ += got[i] != want[i] ? 1 : 0;
    ASSERT_EQ(differ, 0u) << "pixels differ in pass " << number_ << ", after " << lines_
                          << " lines";
  }

  void DrawLine(TPoint from, TPoint to, TColor colour) override {
    if (lines_ == plan_.resizeAfter) {
      host_.SetOuterSize(plan_.resizeTo);
      replayed_.Resize(plan_.resizeTo.width, plan_.resizeTo.height);
      plain_.Resize(plan_.resizeTo.width, plan_.resizeTo.height);
    }
    replayed_.DrawLine(from, to, colour);
    plain_.DrawLine(from, to, colour);
    now_ += plan_.costPerLine;
    if (++lines_ == plan_.stallAfter) now_ += plan_.stall;
  }

 private:
  DrawingSurface& replayed_;
  DrawingSurface& plain_;
  HeadlessWindowHost& host_;
  Plan plan_;
  Clock::time_point now_{};
  std::size_t number_ = 0;
  std::size_t lines_ = 0;
  std::size_t shown_ = 0;
};

struct SizeCase {
  const char* name;
  TSize size;
  TSize other;  // the size it is resized to
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name << " " << c.size.width << "x" << c.size.height;
}

std::string CaseName(const testing::TestParamInfo<SizeCase>& param) { return param.param.name; }

class FigureReplay : public FigureTest, public testing::WithParamInterface<SizeCase> {
 protected:
  // One pass of the program's timer through the pace, as the window runs
  // it; the counts of the replay in it.
  PassReplay::Counts Pass(const Plan& plan = {}) {
    twins_->BeginPass(++passes_, plan);
    paced_->BeginHandler();
    Form1->Timer1Timer(nullptr);
    paced_->EndHandler();
    twins_->EndPass();
    return *replayed_->ReplayCounts();
  }

  void Start(TSize size) {
    BuildWindow(size);
    replayed_ = std::make_unique<DrawingSurface>(size.width, size.height);
    plain_ = std::make_unique<DrawingSurface>(size.width, size.height);
    twins_ = std::make_unique<PacedTwins>(*replayed_, *plain_, Host());
    paced_ = std::make_unique<PacedLineTarget>(*twins_, *twins_);
    ASSERT_EQ(paced_->FrameLines(), kLinesPerFrame);
    Form1->Canvas->SetTarget(paced_.get());
  }

  void Resize(TSize size) {
    Host().SetOuterSize(size);
    replayed_->Resize(size.width, size.height);
    plain_->Resize(size.width, size.height);
  }

  void TearDown() override {
    paced_.reset();
    twins_.reset();
    FigureTest::TearDown();
  }

  std::unique_ptr<DrawingSurface> replayed_;
  std::unique_ptr<DrawingSurface> plain_;
  std::unique_ptr<PacedTwins> twins_;
  std::unique_ptr<PacedLineTarget> paced_;
  std::size_t passes_ = 0;
};

TEST_P(FigureReplay, EveryFrameHoldsTheLinesDrawnOneByOne) {
  const SizeCase& c = GetParam();
  Start(c.size);
  // The machine stalls for 60 ms in frame 20: that frame is shown late, the
  // two after it with the first frame on time after the stall. Every frame
  // late: a machine drawing at a third of the pace shows each frame as it is
  // drawn.
  Plan stalled;
  stalled.stallAfter = 20 * kLinesPerFrame + 700;
  stalled.stall = milliseconds(60);
  Plan slow;
  slow.costPerLine = std::chrono::nanoseconds(3333);
  // Recorded with a late frame, every other frame learned as it is; the
  // rest learned with every frame late; replayed on time: frames end by
  // count, so the record's frames are the same in all.
  const PassReplay::Counts first = Pass(stalled);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(first.framesLearned, kFramesPerPass / 2);
  EXPECT_EQ(first.framesReplayed, first.framesLearned);
  EXPECT_EQ(twins_->Shown(), kFramesPerPass + 1 - 2);
  const PassReplay::Counts second = Pass(slow);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(second.framesLearned, kFramesPerPass / 2);
  EXPECT_EQ(second.framesReplayed, kFramesPerPass);
  EXPECT_EQ(twins_->Shown(), kFramesPerPass + 1);
  const PassReplay::Counts third = Pass();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(third.framesLearned, 0u);
  EXPECT_EQ(third.framesReplayed, kFramesPerPass);
  EXPECT_GT(third.survivorsPainted, 0u);
  EXPECT_EQ(twins_->Shown(), kFramesPerPass + 1);
  // Late frames in a replayed pass: it is painted whole from what was
  // learned, a frame shown with the next as a frame of its own.
  for (const Plan& late : {stalled, slow}) {
    const PassReplay::Counts lateCounts = Pass(late);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lateCounts.framesReplayed, kFramesPerPass);
    EXPECT_EQ(lateCounts.framesLearned, 0u);
  }

  // A resize between passes, then one in the middle of a pass.
  Resize(c.other);
  for (int i = 0; i < 3; ++i) {
    Pass();
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(replayed_->ReplayCounts()->framesReplayed, kFramesPerPass);
  EXPECT_EQ(replayed_->ReplayCounts()->framesLearned, 0u);
  Plan resize;
  resize.resizeAfter = 31 * kLinesPerFrame + 4321;
  resize.resizeTo = c.size;
  EXPECT_EQ(Pass(resize).framesReplayed, 31u);
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 3; ++i) {
    Pass();
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(replayed_->ReplayCounts()->framesReplayed, kFramesPerPass);
  EXPECT_EQ(replayed_->ReplayCounts()->framesLearned, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FigureReplay,
                         testing::Values(SizeCase{"Stored", {696, 480}, {1920, 1080}},
                                         SizeCase{"FullHd", {1920, 1080}, {696, 480}},
                                         // Narrower and shorter than the figure: every frame clips.
                                         SizeCase{"Clipping", {333, 211}, {1024, 333}}),
                         CaseName);

}  // namespace
