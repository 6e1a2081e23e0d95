// The program's own passes on a surface that replays them, frame by frame
// against a surface that draws every line as it comes: at every frame's end
// (15,000 lines, as on screen) the two hold the same pixels and damage. Pass
// after pass at the stored size, at 1920 x 1080 and at a size that clips the
// figure; with a frame that comes late, a resize between two passes and one
// in the middle of a pass. The replay must also take over: the third pass
// at a size, and the one after a late frame, are painted from what was
// learned.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "figure/pass_shape.h"
#include "platform/raster/drawing_surface.h"
#include "tests/unit/figure/figure_fixture.h"

namespace {

constexpr std::size_t kLinesPerFrame = 15000;
constexpr std::size_t kFramesPerPass = kLinesPerPass / kLinesPerFrame;

// Passes each line to both surfaces and cuts a frame every kLinesPerFrame
// lines, or `late` lines later for the frame numbered `lateFrame`;
// after `resizeAfter` lines the window and both surfaces take `resizeTo`.
class FrameCutter : public LineTarget {
 public:
  FrameCutter(DrawingSurface& replayed, DrawingSurface& plain, HeadlessWindowHost& host)
      : replayed_(replayed), plain_(plain), host_(host) {}

  struct Plan {
    std::size_t lateFrame = SIZE_MAX;
    std::size_t late = 0;
    std::size_t resizeAfter = SIZE_MAX;
    TSize resizeTo;
  };

  void BeginPass(std::size_t number, const Plan& plan) {
    number_ = number;
    plan_ = plan;
    lines_ = 0;
    frame_ = 0;
    nextCut_ = CutAfter(0);
    replayed_.BeginPass();
  }

  void EndPass() {
    Cut();
    replayed_.EndPass();
  }

  void DrawLine(TPoint from, TPoint to, TColor colour) override {
    if (lines_ == plan_.resizeAfter) {
      host_.SetOuterSize(plan_.resizeTo);
      replayed_.Resize(plan_.resizeTo.width, plan_.resizeTo.height);
      plain_.Resize(plan_.resizeTo.width, plan_.resizeTo.height);
    }
    replayed_.DrawLine(from, to, colour);
    plain_.DrawLine(from, to, colour);
    if (++lines_ == nextCut_) {
      Cut();
      nextCut_ += CutAfter(++frame_);
    }
  }

 private:
  std::size_t CutAfter(std::size_t frame) const {
    // A late frame takes lines from the next, which still ends where it did.
    if (frame == plan_.lateFrame) return kLinesPerFrame + plan_.late;
    if (frame == plan_.lateFrame + 1) return kLinesPerFrame - plan_.late;
    return kLinesPerFrame;
  }

  void Cut() {
    // As the window cuts: the frame finished, then shown (taking its damage
    // and reading its pixels), which writes a replayed frame's survivors.
    replayed_.FinishFrame();
    plain_.Flush();
    // The replayed damage holds the plain one; it is larger only where a
    // frame shown before the record's cut was painted whole at the cut.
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

  DrawingSurface& replayed_;
  DrawingSurface& plain_;
  HeadlessWindowHost& host_;
  Plan plan_;
  std::size_t number_ = 0;
  std::size_t lines_ = 0;
  std::size_t frame_ = 0;
  std::size_t nextCut_ = 0;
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
  // One pass of the program's timer through the cutter; the counts of the
  // replay in it.
  PassReplay::Counts Pass(const FrameCutter::Plan& plan = {}) {
    cutter_->BeginPass(++passes_, plan);
    Form1->Timer1Timer(nullptr);
    cutter_->EndPass();
    return *replayed_->ReplayCounts();
  }

  void Start(TSize size) {
    BuildWindow(size);
    replayed_ = std::make_unique<DrawingSurface>(size.width, size.height);
    plain_ = std::make_unique<DrawingSurface>(size.width, size.height);
    cutter_ = std::make_unique<FrameCutter>(*replayed_, *plain_, Host());
    Form1->Canvas->SetTarget(cutter_.get());
  }

  void Resize(TSize size) {
    Host().SetOuterSize(size);
    replayed_->Resize(size.width, size.height);
    plain_->Resize(size.width, size.height);
  }

  void TearDown() override {
    cutter_.reset();
    FigureTest::TearDown();
  }

  std::unique_ptr<DrawingSurface> replayed_;
  std::unique_ptr<DrawingSurface> plain_;
  std::unique_ptr<FrameCutter> cutter_;
  std::size_t passes_ = 0;
};

TEST_P(FigureReplay, EveryFrameHoldsTheLinesDrawnOneByOne) {
  const SizeCase& c = GetParam();
  Start(c.size);
  // Recorded, learned, replayed.
  EXPECT_EQ(Pass().framesReplayed, 0u);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Pass().framesLearned, kFramesPerPass);
  ASSERT_FALSE(HasFatalFailure());
  PassReplay::Counts third = Pass();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(third.framesLearned, 0u);
  EXPECT_EQ(third.framesReplayed, kFramesPerPass);
  EXPECT_GT(third.survivorsPainted, 0u);

  // Frame 20 comes 700 lines late: it and the frame after it, which ends
  // where it did, drawn as they come; the next pass learns them.
  FrameCutter::Plan late;
  late.lateFrame = 20;
  late.late = 700;
  PassReplay::Counts lateCounts = Pass(late);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(lateCounts.framesReplayed, kFramesPerPass - 2);
  EXPECT_EQ(lateCounts.framesDrawn, 2u);
  const PassReplay::Counts relearned = Pass(late);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(relearned.framesReplayed, kFramesPerPass);
  EXPECT_EQ(relearned.framesLearned, 2u);
  // Back on time: frame 20 is shown before the record's cut, and the cut
  // after it paints both of the record's frames from what was learned.
  const PassReplay::Counts onTime = Pass();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(onTime.framesReplayed, kFramesPerPass);
  EXPECT_EQ(onTime.framesLearned, 0u);
  EXPECT_EQ(onTime.framesDrawn, 0u);

  // A resize between passes, then one in the middle of a pass.
  Resize(c.other);
  for (int i = 0; i < 3; ++i) {
    Pass();
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(replayed_->ReplayCounts()->framesReplayed, kFramesPerPass);
  FrameCutter::Plan resize;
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

INSTANTIATE_TEST_SUITE_P(
    Sizes, FigureReplay,
    testing::Values(SizeCase{"Stored", {696, 480}, {1920, 1080}},
                    SizeCase{"FullHd", {1920, 1080}, {696, 480}},
                    // Narrower and shorter than the figure: every frame clips.
                    SizeCase{"Clipping", {333, 211}, {1024, 333}}),
    CaseName);

}  // namespace
