// Tests of the line geometry alone: which pixels a line covers and in what
// order, the tie rule, that a clipped span is self-consistent and splits
// cleanly across neighbouring rectangles (what drawing tile by tile relies
// on), and that it walks the same pixels from either end.
#include "platform/raster/line_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/raster/random_line.h"
#include "tests/unit/raster/raster_printing.h"
#include "tests/unit/raster/span_pixels.h"

namespace {

// End points at these limits are up to 2^32 - 1 apart, which does not fit in 32 bits. A clip's
// right and bottom edges are exclusive, so even a clip ending at kMax holds nothing beyond kMax -
// 1.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using Pixels = std::vector<PixelPoint>;

// The same rectangle goes to both calls, so the trace walks exactly the span cut for it. The
// result keeps drawing order and any duplicates, which the callers compare or count.
Pixels Cover(PixelPoint from, PixelPoint to, const PixelRect& clip) {
  return Trace(ClipLine(from, to, clip), clip);
}

// The error term after walking the whole span, step by step.
std::int64_t WalkedLastError(const LineSpan& span) {
  // Takes count - 1 steps, because the starting error already belongs to the first pixel; a span
  // of one pixel returns it unchanged. Starting at 2 with a step of 2 and a reset of 5, four
  // pixels carry 2, 0, 3 and 1, so the result is 1.
  std::int64_t error = span.error;
  for (std::int64_t step = 1; step < span.count; ++step) {
    error -= span.errorStep;
    if (error < 0) error += span.errorReset;
  }
  return error;
}

// Drops order and merges repeated pixels, so it suits only checks where neither matters. A caller
// that must notice a pixel painted twice has to compare sizes as well.
std::set<std::pair<std::int32_t, std::int32_t>> AsSet(const Pixels& pixels) {
  std::set<std::pair<std::int32_t, std::int32_t>> out;
  for (const PixelPoint p : pixels) out.insert({p.x, p.y});
  return out;
}

// The table below fills this by position, so the order of the fields must stay as it is.
struct CoverCase {
  const char* name;
  PixelPoint from;
  PixelPoint to;
  // Left and top are inside, right and bottom are not: {0, 0, 4, 4} admits x and y from 0 to 3.
  PixelRect clip;
  Pixels expected;  // in drawing order
};

// GoogleTest finds this by argument-dependent lookup when it prints a failing parameter, so it has
// to stay in the same namespace as CoverCase.
void PrintTo(const CoverCase& c, std::ostream* out) {
  *out << c.name << ": ";
  PrintTo(c.from, out);
  *out << "->";
  PrintTo(c.to, out);
  *out << " clipped to ";
  PrintTo(c.clip, out);
  *out << " paints";
  if (c.expected.empty()) *out << " nothing";
  for (const PixelPoint p : c.expected) {
    *out << " ";
    PrintTo(p, out);
  }
}

// Holds every end point used with it, including the random ones between -40 and 40 further down,
// so those lines are never cut.
constexpr PixelRect kWide{-100, -100, 100, 100};

class LineCover : public testing::TestWithParam<CoverCase> {};

TEST_P(LineCover, PaintsExpectedPixelsInOrder) {
  const CoverCase& c = GetParam();
  const LineSpan span = ClipLine(c.from, c.to, c.clip);
  // A mismatch here does not stop the test, but a wrong count below does, before the ends are
  // compared.
  EXPECT_EQ(Trace(span, c.clip), c.expected);
  // The ends are worked out apart from the walk; they must agree with it.
  ASSERT_EQ(span.count, static_cast<std::int64_t>(c.expected.size()));
  // front() and back() are undefined on an empty vector, and an empty span has no end pixels to
  // compare.
  if (!c.expected.empty()) {
    EXPECT_EQ(span.first, c.expected.front());
    EXPECT_EQ(span.last, c.expected.back());
    EXPECT_EQ(span.lastError, WalkedLastError(span));
  }
}

// A line paints its start but not its end, and a tie goes to the smaller coordinate whichever way
// the line runs. From (0,0) to (2,1), x = 1 falls on y = 0.5 and takes 0; to (2,-1) it falls on
// -0.5 and takes -1. The reversed cases pick the same middle pixel. Each name becomes part of a
// test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rule, LineCover,
    testing::Values(
        CoverCase{"Shallow", {0, 0}, {4, 1}, kWide, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        CoverCase{"ShallowReversed", {4, 1}, {0, 0}, kWide, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
        CoverCase{"Steep", {0, 0}, {1, 4}, kWide, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        CoverCase{"SteepReversed", {1, 4}, {0, 0}, kWide, {{1, 4}, {1, 3}, {0, 2}, {0, 1}}},
        CoverCase{"ShallowUp", {0, 0}, {4, -1}, kWide, {{0, 0}, {1, 0}, {2, -1}, {3, -1}}},
        CoverCase{"ShallowUpReversed", {4, -1}, {0, 0}, kWide, {{4, -1}, {3, -1}, {2, -1}, {1, 0}}},
        CoverCase{"FiveByTwo", {0, 0}, {5, 2}, kWide, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        CoverCase{
            "FiveByTwoReversed", {5, 2}, {0, 0}, kWide, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        CoverCase{"Horizontal", {2, 3}, {6, 3}, kWide, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        CoverCase{"HorizontalReversed", {6, 3}, {2, 3}, kWide, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        CoverCase{"Vertical", {1, -2}, {1, 2}, kWide, {{1, -2}, {1, -1}, {1, 0}, {1, 1}}},
        CoverCase{"VerticalReversed", {1, 2}, {1, -2}, kWide, {{1, 2}, {1, 1}, {1, 0}, {1, -1}}},
        CoverCase{"DiagonalDown", {0, 0}, {3, 3}, kWide, {{0, 0}, {1, 1}, {2, 2}}},
        CoverCase{"DiagonalDownReversed", {3, 3}, {0, 0}, kWide, {{3, 3}, {2, 2}, {1, 1}}},
        CoverCase{"DiagonalUp", {0, 0}, {3, -3}, kWide, {{0, 0}, {1, -1}, {2, -2}}},
        CoverCase{"DiagonalLeft", {0, 0}, {-3, 3}, kWide, {{0, 0}, {-1, 1}, {-2, 2}}},
        CoverCase{"StepRight", {0, 0}, {1, 0}, kWide, {{0, 0}}},
        CoverCase{"StepUp", {0, 0}, {0, -1}, kWide, {{0, 0}}},
        CoverCase{"StepDiagonal", {0, 0}, {1, 1}, kWide, {{0, 0}}},
        CoverCase{"StepDiagonalLeft", {5, 5}, {4, 6}, kWide, {{5, 5}}},
        CoverCase{"ZeroLength", {2, 2}, {2, 2}, kWide, {}},
        CoverCase{"TieXMajorDown", {0, 0}, {2, 1}, kWide, {{0, 0}, {1, 0}}},
        CoverCase{"TieXMajorDownReversed", {2, 1}, {0, 0}, kWide, {{2, 1}, {1, 0}}},
        CoverCase{"TieXMajorUp", {0, 0}, {2, -1}, kWide, {{0, 0}, {1, -1}}},
        CoverCase{"TieXMajorUpReversed", {2, -1}, {0, 0}, kWide, {{2, -1}, {1, -1}}},
        CoverCase{"TieYMajor", {0, 0}, {1, 2}, kWide, {{0, 0}, {0, 1}}},
        CoverCase{"TieYMajorReversed", {1, 2}, {0, 0}, kWide, {{1, 2}, {0, 1}}},
        CoverCase{"TiesYMajorLong",
                  {0, 0},
                  {3, 6},
                  kWide,
                  {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        // Clipped: the pixels are those of the whole line that fall inside.
        CoverCase{"ClippedBothEnds",
                  {-3, 0},
                  {9, 4},
                  PixelRect{0, 0, 4, 4},
                  {{0, 1}, {1, 1}, {2, 2}, {3, 2}}},
        CoverCase{"ClipEmptyRect", {0, 0}, {5, 5}, PixelRect{0, 0, 0, 5}, {}},
        CoverCase{"PassesBesideRect", {-5, 0}, {0, 5}, PixelRect{0, 0, 3, 3}, {}},
        // Extreme end points. Across the full range the ideal line crosses a
        // half-pixel a hair after the midpoint, which only exact arithmetic
        // places right.
        CoverCase{"FullRangeDiagonal",
                  {kMin, kMin},
                  {kMax, kMax},
                  PixelRect{0, 0, 4, 4},
                  {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        CoverCase{"FullRangeDiagonalReversed",
                  {kMax, kMax},
                  {kMin, kMin},
                  PixelRect{0, 0, 4, 4},
                  {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        CoverCase{"FullRangeShallow",
                  {kMin, 0},
                  {kMax, 1},
                  PixelRect{-2, -1, 2, 3},
                  {{-2, 0}, {-1, 0}, {0, 1}, {1, 1}}},
        CoverCase{"FullRangeShallowReversed",
                  {kMax, 1},
                  {kMin, 0},
                  PixelRect{-2, -1, 2, 3},
                  {{1, 1}, {0, 1}, {-1, 0}, {-2, 0}}},
        CoverCase{"FullRangeSteep",
                  {0, kMin},
                  {1, kMax},
                  PixelRect{-1, -2, 3, 2},
                  {{0, -2}, {0, -1}, {1, 0}, {1, 1}}},
        CoverCase{"FullRangeSteepReversed",
                  {1, kMax},
                  {0, kMin},
                  PixelRect{-1, -2, 3, 2},
                  {{1, 1}, {1, 0}, {0, -1}, {0, -2}}},
        CoverCase{"EndPixelAtClipCorner",
                  {kMin, kMin},
                  {0, 0},
                  PixelRect{-2, -2, 1, 1},
                  {{-2, -2}, {-1, -1}}},
        CoverCase{"StartsPastMaxCorner",
                  {kMax, kMax - 1},
                  {kMax - 3, kMax - 1},
                  PixelRect{kMax - 2, kMax - 2, kMax, kMax},
                  {{kMax - 1, kMax - 1}, {kMax - 2, kMax - 1}}},
        CoverCase{"EndsInsideMaxCorner",
                  {kMax - 4, kMax - 1},
                  {kMax, kMax - 1},
                  PixelRect{kMax - 2, kMax - 2, kMax, kMax},
                  {{kMax - 2, kMax - 1}, {kMax - 1, kMax - 1}}}),
    [](const testing::TestParamInfo<CoverCase>& param) { return std::string(param.param.name); });

TEST(LineSpan, TracedPixelsMatchTheSpanAndStayInsideTheClip) {
  LineMaker maker(20240611);
  // Lines that miss the clip pass with little checked, so the ones that paint something are
  // counted and must exceed a quarter of the 20000.
  int visible = 0;
  for (int i = 0; i < 20000; ++i) {
    const PixelRect clip = maker.NearbyClip(20, 12);
    const auto [from, to] = maker.Line(clip);
    const LineSpan span = ClipLine(from, to, clip);
    const Pixels pixels = Trace(span, clip);
    // Attaches the line and its clip to any failure in the rest of this iteration, as the
    // assertions below do not print them.
    SCOPED_TRACE(testing::Message() << "line (" << from.x << "," << from.y << ")->(" << to.x << ","
                                    << to.y << ") clip [" << clip.left << "," << clip.right << ")x["
                                    << clip.top << "," << clip.bottom << ")");
    // Checked before the empty case is skipped, so a span that claims pixels but traces none still
    // fails.
    ASSERT_EQ(static_cast<std::int64_t>(pixels.size()), span.count);
    if (pixels.empty()) continue;
    ++visible;
    ASSERT_EQ(pixels.front(), span.first);
    ASSERT_EQ(pixels.back(), span.last);
    ASSERT_EQ(span.lastError, WalkedLastError(span));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      const PixelPoint p = pixels[k];
      ASSERT_TRUE(p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom);
      if (k == 0) continue;
      // One step along the major axis each time, at most one along the minor.
      const std::int64_t mx = std::int64_t{p.x} - pixels[k - 1].x;
      // Widened before subtracting, so a wrong jump between distant pixels shows its true size
      // rather than overflowing.
      const std::int64_t my = std::int64_t{p.y} - pixels[k - 1].y;
      // From (0,0) to (4,-1), the step from (1,0) to (2,-1) has mx = 1 and my = -1: x is the major
      // axis, so mx must equal majorSign and my may be 0 or minorSign.
      ASSERT_EQ(span.xMajor ? mx : my, span.majorSign);
      const std::int64_t minor = span.xMajor ? my : mx;
      ASSERT_TRUE(minor == 0 || minor == span.minorSign);
    }
  }
  // The generator must actually produce lines that cross the rectangle.
  EXPECT_GT(visible, 5000);
}

// Drawing tile by tile relies on a line clipped to each tile giving exactly
// its share of the line clipped to the whole.
TEST(LineSpan, TilesOfARectangleSplitItsPixelsExactly) {
  LineMaker maker(77);
  const PixelRect whole{0, 0, 10, 8};
  for (int i = 0; i < 5000; ++i) {
    // Both cuts lie strictly inside the rectangle, so none of the four tiles is empty.
    const std::int32_t cutX = maker.Uniform(1, 9);
    const std::int32_t cutY = maker.Uniform(1, 7);
    // The tiles share edges but no pixels, since column cutX and row cutY belong to the tiles that
    // start there. Cuts at 4 and 3 give areas of 12, 18, 20 and 30, which add up to the whole 80.
    const PixelRect tiles[] = {
        {0, 0, cutX, cutY}, {cutX, 0, 10, cutY}, {0, cutY, cutX, 8}, {cutX, cutY, 10, 8}};
    const auto [from, to] = maker.Line(whole);
    std::set<std::pair<std::int32_t, std::int32_t>> joined;
    // Counts pixels before the set merges them, so one painted by two tiles shows up here.
    std::size_t total = 0;
    for (const PixelRect& tile : tiles) {
      const Pixels share = Cover(from, to, tile);
      total += share.size();
      for (const PixelPoint p : share) joined.insert({p.x, p.y});
    }
    const Pixels all = Cover(from, to, whole);
    ASSERT_EQ(total, all.size()) << "tiles overlap or lose pixels, line " << i;
    // The totals could still agree if one pixel were lost and another doubled; comparing the sets
    // rules that out.
    ASSERT_EQ(joined, AsSet(all)) << "line " << i;
  }
}

TEST(LineSpan, ReversingChangesOnlyTheEndPixel) {
  LineMaker maker(5);
  for (int i = 0; i < 5000; ++i) {
    const PixelPoint from{maker.Uniform(-40, 40), maker.Uniform(-40, 40)};
    const PixelPoint to{maker.Uniform(-40, 40), maker.Uniform(-40, 40)};
    // A line of no length paints nothing, so there would be no start pixel to erase below.
    if (from == to) continue;
    auto forward = AsSet(Cover(from, to, kWide));
    auto backward = AsSet(Cover(to, from, kWide));
    // Each direction paints its own start and leaves out the other's, so erasing must remove
    // exactly one pixel. For (0,0) to (4,1), forward loses (0,0) and backward loses (4,1), and
    // both are left with (1,0), (2,0) and (3,1). This holds only while ties do not depend on
    // direction.
    ASSERT_EQ(forward.erase({from.x, from.y}), 1u);
    ASSERT_EQ(backward.erase({to.x, to.y}), 1u);
    ASSERT_EQ(forward, backward) << "(" << from.x << "," << from.y << ")->(" << to.x << "," << to.y
                                 << ")";
  }
}

// A span walked from its far end paints the same pixels in the opposite
// order, and carries what is needed to walk it back again.
TEST(LineSpan, ReversedWalksTheSamePixelsBackwards) {
  LineMaker maker(4242);
  int visible = 0;
  for (int i = 0; i < 20000; ++i) {
    const PixelRect clip = maker.NearbyClip(20, 12);
    const auto [from, to] = maker.Line(clip);
    const LineSpan span = ClipLine(from, to, clip);
    const LineSpan reversed = Reversed(span);
    Pixels forward = Trace(span, clip);
    const Pixels backward = Trace(reversed, clip);
    std::reverse(forward.begin(), forward.end());
    // Compares order as well as pixels, and covers empty spans too, where both traces must be
    // empty.
    ASSERT_EQ(backward, forward) << "line (" << from.x << "," << from.y << ")->(" << to.x << ","
                                 << to.y << ")";
    if (span.count == 0) continue;
    ++visible;
    ASSERT_EQ(reversed.lastError, WalkedLastError(reversed));
    // Reversing twice must restore the span itself, not merely the same pixels.
    ASSERT_TRUE(Reversed(reversed) == span);
  }
  EXPECT_GT(visible, 5000);
}

TEST(LineSpan, DownwardNeverStepsUpAndKeepsThePixels) {
  LineMaker maker(31337);
  int turned = 0;
  for (int i = 0; i < 20000; ++i) {
    const PixelRect clip{0, 0, maker.Uniform(1, 12), maker.Uniform(1, 12)};
    const auto [from, to] = maker.Line(clip);
    const LineSpan span = ClipLine(from, to, clip);
    const LineSpan down = Downward(span);
    const Pixels pixels = Trace(down, clip);
    // Compared as sets because Downward may turn the order round; only the pixels must stay.
    ASSERT_EQ(AsSet(pixels), AsSet(Trace(span, clip)));
    for (std::size_t k = 1; k < pixels.size(); ++k) {
      // Equal rows are allowed, since shallow and horizontal lines stay on a row for several
      // pixels.
      ASSERT_GE(pixels[k].y, pixels[k - 1].y)
          << "line (" << from.x << "," << from.y << ")->(" << to.x << "," << to.y << ")";
    }
    // Counts the spans Downward really changed. Without the minimum below, lines that already ran
    // downward could pass the test without any turning.
    if (!(down == span)) ++turned;
  }
  EXPECT_GT(turned, 2000);
}

}  // namespace
