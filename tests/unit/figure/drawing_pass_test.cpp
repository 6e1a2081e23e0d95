// The drawing pass on the program's window: its steps, anchors, angle wrap,
// and the pen colours it leaves for the next pass.
#include "figure/drawing_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/unit/figure/figure_fixture.h"

namespace {

constexpr auto kStepLines = static_cast<std::size_t>(kLinesPerStep);
constexpr auto kRingLines = static_cast<std::size_t>(kLinesPerRing);

using DrawingPassTest = FigureTest;

// The lines of step `step` (from 1) of the recorded pass.
std::vector<RecordedLine> Step(const std::vector<RecordedLine>& lines, std::size_t step) {
  const auto first = lines.begin() + static_cast<std::ptrdiff_t>((step - 1) * kStepLines);
  return {first, first + static_cast<std::ptrdiff_t>(kStepLines)};
}

TEST_F(DrawingPassTest, APassIsThirtyThousandStepsOfThirtyLines) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  EXPECT_EQ(recorder.lines.size(), 900000u);
}

TEST_F(DrawingPassTest, EveryRingStartsWithASpokeFromTheStepsAnchor) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  struct Case {
    std::size_t step;
    TPoint anchor;
  };
  const Case cases[] = {{1, {598, 240}}, {901, {525, 490}}};
  for (const Case& c : cases) {
    const auto step = Step(recorder.lines, c.step);
    for (std::size_t ring = 0; ring < static_cast<std::size_t>(kRingsPerStep); ++ring) {
      EXPECT_EQ(step[ring * kRingLines].from, c.anchor) << "step " << c.step << " ring " << ring;
      // Within a ring every line starts where the last one ended.
      for (std::size_t k = 1; k < kRingLines; ++k) {
        EXPECT_EQ(step[ring * kRingLines + k].from, step[ring * kRingLines + k - 1].to);
      }
    }
  }
}

TEST_F(DrawingPassTest, FirstStepDrawsTheOuterAndInnerRingsAtAngleZero) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  const auto step = Step(recorder.lines, 1);
  const std::array<TPoint, 6> ring1 = {
      {{798, 240}, {487, 668}, {-16, 505}, {-16, -25}, {487, -188}, {798, 240}}};
  const std::array<TPoint, 6> ring5 = {
      {{292, 261}, {311, 193}, {382, 190}, {406, 257}, {350, 300}, {292, 261}}};
  for (std::size_t k = 0; k < kRingLines; ++k) {
    EXPECT_EQ(step[k].to, ring1[k]) << "ring 1 line " << k;
    EXPECT_EQ(step[4 * kRingLines + k].to, ring5[k]) << "ring 5 line " << k;
  }
}

TEST_F(DrawingPassTest, EveryPentagonClosesOnItsFirstCorner) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  for (std::size_t first = 0; first < recorder.lines.size(); first += kRingLines) {
    ASSERT_EQ(recorder.lines[first].to, recorder.lines[first + kRingLines - 1].to)
        << "line " << first;
  }
}

// The angle, accumulated as a double, wraps to 0 after step 28,801 (a hair
// below 1440 there), so the last 1,199 steps repeat the first ones exactly.
// Wrapping one step early or late would shift the repeat by one step.
TEST_F(DrawingPassTest, AngleWrapsAfterStep28801AndTheTailRepeatsTheStart) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  constexpr std::size_t kFirstRepeat = 28802;
  for (std::size_t step = kFirstRepeat; step <= kStepsPerPass; ++step) {
    const auto tail = Step(recorder.lines, step);
    const auto head = Step(recorder.lines, step - kFirstRepeat + 1);
    for (std::size_t k = 0; k < kStepLines; ++k) {
      ASSERT_EQ(tail[k].from, head[k].from) << "step " << step << " line " << k;
      ASSERT_EQ(tail[k].to, head[k].to) << "step " << step << " line " << k;
    }
  }
  // And the step just before the wrap is not a copy of the step after the start.
  const auto beforeWrap = Step(recorder.lines, kFirstRepeat - 1);
  const auto second = Step(recorder.lines, 2);
  bool differs = false;
  for (std::size_t k = 0; k < kStepLines; ++k) differs |= beforeWrap[k].to != second[k].to;
  EXPECT_TRUE(differs);
}

TEST_F(DrawingPassTest, EachPassStartsItsSweepAgainAtAngleZero) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  Form1->Timer1Timer(nullptr);
  ASSERT_EQ(recorder.lines.size(), 2 * kStepLines * kStepsPerPass);
  for (std::size_t i = 0; i < kStepLines * kStepsPerPass; i += 997) {
    ASSERT_EQ(recorder.lines[i].to, recorder.lines[i + kStepLines * kStepsPerPass].to);
  }
}

TEST_F(DrawingPassTest, TheFigureFollowsTheWindowSizeBetweenPasses) {
  BuildRecordedWindow({696, 480});
  Form1->Timer1Timer(nullptr);
  Host().SetOuterSize({1000, 700});
  Form1->Timer1Timer(nullptr);
  // Step 1 of the second pass: anchor at (500 + 250, 350).
  EXPECT_EQ(recorder.lines[kStepLines * kStepsPerPass].from, (TPoint{750, 350}));
}

}  // namespace
