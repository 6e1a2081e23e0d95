// The colour ramp: band advances, carry fix-ups, the overshoot past white,
// and the colours that passes hand to one another.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "figure/drawing_pass.h"
#include "tests/unit/figure/figure_fixture.h"

namespace {

using PenColourTest = FigureTest;

TColor Advance(TColor start, std::int32_t i) {
  Form1->Canvas->Pen->Color = start;
  AdvancePenColour(i);
  return Form1->Canvas->Pen->Color;
}

// The end-of-pass colour of the ramp alone, from `start`.
TColor AfterPass(TColor start) {
  Form1->Canvas->Pen->Color = start;
  for (std::int32_t i = 1; i <= kStepsPerPass; ++i) AdvancePenColour(i);
  return Form1->Canvas->Pen->Color;
}

TEST_F(PenColourTest, BandAdvanceAndFixUps) {
  BuildRecordedWindow({696, 480});
  struct Case {
    TColor start;
    std::int32_t step;
    TColor expected;
  };
  const Case cases[] = {
      {0, 999, 0},  // red band: i div 1000
      {0, 1000, 1},
      {10, 30000, 40},
      {254, 1000, 511},   // lands on 255: carried to 511
      {253, 23000, 276},  // jumps over 255: no carry
      {255, 1000, 256},   // 255 itself is still the red band
      {256, 4999, 256},   // green band: i div 5000
      {256, 5000, 257},
      {65530, 25000, 65535 + 256},  // lands on 65535: carried to 65791
      {65535, 30000, 65541},        // 65535 itself is still the middle band
      {65536, 99, 65536},           // top band: i div 100
      {65536, 100, 65537},
      {16777215 - 300, 30000, 0},         // lands on white: becomes black
      {16777215 - 299, 30000, 16777216},  // overshoots white: kept for this step
      {16777215, 99, 0},                  // white stays white, then the fix-up
      {16777216, 1, 0},                   // above the top band: black
      {-1, 1000, 0},                      // negative: black
      {INT32_MIN, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Advance(c.start, c.step), c.expected) << "from " << c.start << " at step " << c.step;
  }
}

TEST_F(PenColourTest, FirstTwoPassesFromBlack) {
  BuildRecordedWindow({696, 480});
  EXPECT_EQ(Form1->Canvas->Pen->Color, clBlack);  // FormCreate
  const TColor first = AfterPass(clBlack);
  EXPECT_EQ(first, 0x09D16C);             // blue 9, green 209, red 108
  EXPECT_EQ(AfterPass(first), 0x4E4220);  // blue 78, green 66, red 32
}

TEST_F(PenColourTest, EndOfPassColoursRepeatEvery23PassesAndNeverLandOnWhite) {
  BuildRecordedWindow({696, 480});
  std::vector<TColor> ends;
  Form1->Canvas->Pen->Color = clBlack;
  bool landedOnWhite = false;
  for (int pass = 0; pass < 3 * 23; ++pass) {
    for (std::int32_t i = 1; i <= kStepsPerPass; ++i) {
      const TColor before = Form1->Canvas->Pen->Color;
      AdvancePenColour(i);
      // A top-band value turning black in one step either overshot (and is
      // black on the step after) or landed on white and was fixed up at once.
      landedOnWhite |=
          before >= 0x10000 && before <= 0xFFFFFF && Form1->Canvas->Pen->Color == clBlack;
    }
    ends.push_back(Form1->Canvas->Pen->Color);
  }
  EXPECT_FALSE(landedOnWhite);
  for (std::size_t k = 0; k + 23 < ends.size(); ++k) {
    ASSERT_EQ(ends[k], ends[k + 23]) << "pass " << k + 1;
  }
  for (std::size_t period = 1; period < 23; ++period) {
    bool repeats = true;
    for (std::size_t k = 0; k + period < ends.size(); ++k) repeats &= ends[k] == ends[k + period];
    EXPECT_FALSE(repeats) << "period " << period;
  }
}

// In the fifth pass the ramp climbs past white: that step's lines are drawn in
// the out-of-range value, the next step's in black, and the climb from black
// then jumps from 253 straight to 276.
TEST_F(PenColourTest, OvershootIsDrawnForOneStepThenBlack) {
  BuildRecordedWindow({696, 480});
  for (int pass = 0; pass < 4; ++pass) Form1->Timer1Timer(nullptr);
  recorder.lines.clear();
  Form1->Timer1Timer(nullptr);
  std::vector<TColor> stepColours;
  constexpr auto kStepLines = static_cast<std::size_t>(kLinesPerStep);
  for (std::size_t k = 0; k < recorder.lines.size(); k += kStepLines) {
    for (std::size_t j = 1; j < kStepLines; ++j)
      ASSERT_EQ(recorder.lines[k + j].colour, recorder.lines[k].colour);
    stepColours.push_back(recorder.lines[k].colour);
  }
  std::size_t overshoots = 0;
  for (std::size_t s = 0; s + 1 < stepColours.size(); ++s) {
    if (stepColours[s] > 0xFFFFFF) {
      ++overshoots;
      EXPECT_EQ(stepColours[s + 1], clBlack) << "step " << s + 1;
    }
  }
  EXPECT_EQ(overshoots, 1u);
  bool jumped = false;
  for (std::size_t s = 0; s + 1 < stepColours.size(); ++s) {
    jumped |= stepColours[s] == 253 && stepColours[s + 1] == 276;
    EXPECT_NE(stepColours[s], 255);
  }
  EXPECT_TRUE(jumped);
}

TEST_F(PenColourTest, PenKeepsAnyValueWrittenToIt) {
  BuildRecordedWindow({696, 480});
  for (const TColor value :
       {TColor{-5}, TColor{0x01000013}, TColor{INT32_MAX}, TColor{INT32_MIN}}) {
    Form1->Canvas->Pen->Color = value;
    EXPECT_EQ(Form1->Canvas->Pen->Color, value);
  }
}

}  // namespace
