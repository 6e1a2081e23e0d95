// The figure's polar geometry on the program's window: centre, rounding of
// the offsets before the centre is added, pentagon corners.
#include <gtest/gtest.h>

#include "figure/geometry.h"
#include "tests/unit/figure/figure_fixture.h"

namespace {

using GeometryTest = FigureTest;

TEST_F(GeometryTest, MoveToCentreUsesHalfTheOuterSizeTruncated) {
  struct Case {
    TSize outer;
    TPoint centre;
  };
  const Case cases[] = {{{696, 480}, {348, 240}},
                        {{697, 481}, {348, 240}},
                        {{1, 1}, {0, 0}},
                        {{1920, 1080}, {960, 540}}};
  for (const Case& c : cases) {
    BuildRecordedWindow(c.outer);
    MoveToCentre();
    EXPECT_EQ(Form1->Canvas->PenPos(), c.centre) << c.outer.width << "x" << c.outer.height;
    TearDown();
  }
}

TEST_F(GeometryTest, LineToPolarEndsAtTheRoundedPointAboutTheCentre) {
  struct Case {
    TSize outer;
    double radius;
    double angle;
    TPoint end;
  };
  const Case cases[] = {
      {{696, 480}, 450, 0, {798, 240}},
      {{696, 480}, 450, 72, {487, 668}},
      {{696, 480}, 450, 144, {-16, 505}},  // outside the client area: still the point
      {{696, 480}, 450, 90, {348, 690}},   // 90 degrees points down
      // Offsets of exactly 2.5 and 3.5 round to even before the odd centre
      // 349 is added: 351 and 353, where rounding the sum would give 352 twice.
      {{698, 480}, 2.5, 0, {351, 240}},
      {{698, 480}, 3.5, 0, {353, 240}},
      {{698, 480}, 2.5, 180, {347, 240}},
      {{698, 482}, 2.5, 90, {349, 243}},
      // Angles are used unreduced: a whole number of turns lands on the same point.
      {{696, 480}, 450, 72 + 4 * 360, {487, 668}},
  };
  for (const Case& c : cases) {
    BuildRecordedWindow(c.outer);
    Form1->Canvas->MoveTo(7, 9);
    LineToPolar(c.radius, c.angle);
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].from, (TPoint{7, 9}));
    EXPECT_EQ(recorder.lines[0].to, c.end) << "radius " << c.radius << " angle " << c.angle;
    EXPECT_EQ(Form1->Canvas->PenPos(), c.end);
    TearDown();
  }
}

TEST_F(GeometryTest, DrawPentagonDrawsASpokeThenFiveSidesBackToTheFirstCorner) {
  BuildRecordedWindow({696, 480});
  Form1->Canvas->MoveTo(598, 240);
  DrawPentagon(60, 160);
  const TPoint ends[] = {{292, 261}, {311, 193}, {382, 190}, {406, 257}, {350, 300}, {292, 261}};
  ASSERT_EQ(recorder.lines.size(), 6u);
  TPoint from{598, 240};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(recorder.lines[k].from, from) << "line " << k;
    EXPECT_EQ(recorder.lines[k].to, ends[k]) << "line " << k;
    from = ends[k];
  }
}

TEST_F(GeometryTest, SizeIsReadAfreshAtEveryCall) {
  BuildRecordedWindow({696, 480});
  LineToPolar(0, 0);
  Host().SetOuterSize({200, 100});
  LineToPolar(0, 0);
  ASSERT_EQ(recorder.lines.size(), 2u);
  EXPECT_EQ(recorder.lines[0].to, (TPoint{348, 240}));
  EXPECT_EQ(recorder.lines[1].to, (TPoint{100, 50}));
}

}  // namespace
