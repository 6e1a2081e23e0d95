// Tests of drawing held lines: a batch of lines drawn band by band leaves
// exactly the picture of the same lines painted one by one in order,
// whatever their colours, repeats, directions and end points, wherever the
// batch is drawn, however small it is, and whatever the width of its rows;
// and what the batch holds, refuses and finds again.
#include "platform/raster/line_batch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/raster/line_raster.h"
#include "tests/unit/raster/random_line.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// End points near the buffer in two shares of five (LineMaker), so that most
// lines cross it.
constexpr std::int32_t kNearShares = 2;

struct Stroke {
  PixelPoint from;
  PixelPoint to;
  std::uint32_t colour;
};

// Lines drawn from a small pool, so that many repeat, some reversed, with
// other lines in between, in few colours so that overlaps show which came
// last; now and then a run of one colour, as the figure draws.
std::vector<Stroke> Strokes(LineMaker& maker, std::int32_t width, std::int32_t height, int count) {
  const int poolSize = maker.Uniform(1, 40);
  const std::vector<std::pair<PixelPoint, PixelPoint>> pool =
      NearMissPool(maker, width, height, poolSize);
  std::vector<Stroke> strokes;
  std::uint32_t colour = 1;
  for (int i = 0; i < count; ++i) {
    auto [from, to] = maker.Uniform(0, 3) == 0
                          ? maker.Line(width, height)
                          : pool[static_cast<std::size_t>(maker.Uniform(0, poolSize - 1))];
    if (maker.Uniform(0, 5) == 0) std::swap(from, to);
    if (maker.Uniform(0, 2) == 0) colour = static_cast<std::uint32_t>(maker.Uniform(1, 4));
    strokes.push_back({from, to, colour});
  }
  return strokes;
}

// The picture line by line: each line's span walked and painted at once.
void PaintNow(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height,
              const Stroke& stroke) {
  const LineSpan span = ClipLine(stroke.from, stroke.to, PixelRect{0, 0, width, height});
  TraceSpan(span, 0, 1, width,
            [&](std::ptrdiff_t index) { pixels[static_cast<std::size_t>(index)] = stroke.colour; });
}

// What the drawing surface does with a line: held if the batch can, with the
// batch drawn first when it is full; otherwise painted at once after
// whatever is held.
void Put(LineBatch& batch, std::vector<std::uint32_t>& pixels, std::int32_t width,
         std::int32_t height, const Stroke& stroke) {
  if (batch.MergeRepeat(stroke.from, stroke.to, stroke.colour)) return;
  const LineSpan span = ClipLine(stroke.from, stroke.to, PixelRect{0, 0, width, height});
  if (span.count == 0) return;
  if (batch.Holds(span)) {
    if (batch.Add(stroke.from, stroke.to, span, stroke.colour)) return;
    batch.Draw(pixels.data());
    if (batch.Add(stroke.from, stroke.to, span, stroke.colour)) return;
  }
  batch.Draw(pixels.data());
  PaintNow(pixels, width, height, stroke);
}

struct BatchCase {
  std::int32_t width;
  std::int32_t height;
  // The batch's capacity (see LineBatch).
  std::size_t lines;  // distinct lines
  std::size_t entries;
  std::size_t visits;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
  *out << c.width << " x " << c.height << " pixels, holding " << c.lines << " distinct lines, "
       << c.entries << " entries, " << c.visits << " band shares";
}

class BatchDrawing : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchDrawing, LeavesThePictureOfTheLinesPaintedOneByOne) {
  const BatchCase c = GetParam();
  LineMaker maker(static_cast<std::uint32_t>(c.width * 7919 + c.height * 31) +
                      static_cast<std::uint32_t>(c.lines),
                  kNearShares);
  LineBatch batch(c.lines, c.entries, c.visits);
  batch.SetSize(c.width, c.height);
  const std::size_t area = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  std::vector<std::uint32_t> pixels(area, 0);
  std::vector<std::uint32_t> expected(area, 0);
  int draws = 0;
  for (int round = 0; round < 400; ++round) {
    const std::vector<Stroke> strokes = Strokes(maker, c.width, c.height, maker.Uniform(0, 80));
    for (const Stroke& stroke : strokes) {
      Put(batch, pixels, c.width, c.height, stroke);
      PaintNow(expected, c.width, c.height, stroke);
    }
    batch.Draw(pixels.data());
    ++draws;
    EXPECT_TRUE(batch.Empty());
    ASSERT_EQ(pixels, expected) << "after draw " << draws;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BatchDrawing,
    testing::Values(BatchCase{1, 1, 8192, 32768, 1000}, BatchCase{2, 1, 8192, 32768, 1000},
                    BatchCase{1, 2, 8192, 32768, 1000}, BatchCase{7, 5, 8192, 32768, 1000},
                    BatchCase{5, 7, 3, 3, 1000}, BatchCase{33, 70, 8192, 32768, 1000},
                    BatchCase{33, 70, 1, 1, 1}, BatchCase{33, 70, 4, 2, 100},
                    BatchCase{33, 70, 2, 9, 100}, BatchCase{300, 17, 8192, 32768, 100000},
                    BatchCase{3, 200, 20, 40, 30}, BatchCase{200, 150, 8192, 32768, 1000},
                    BatchCase{200, 150, 5, 20, 12}, BatchCase{1000, 70, 50, 60, 9},
                    BatchCase{2000, 70, 8192, 32768, 1000}, BatchCase{2000, 70, 7, 7, 100},
                    BatchCase{8192, 20, 8192, 32768, 1000}, BatchCase{8193, 9, 8192, 32768, 1000}),
    [](const testing::TestParamInfo<BatchCase>& param) {
      const BatchCase& c = param.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "Holding" +
             std::to_string(c.lines) + "Distinct" + std::to_string(c.entries) + "Entries" +
             std::to_string(c.visits) + "Shares";
    });

// Resizing drops what is held: nothing of it reaches the new buffer.
TEST(LineBatch, SetSizeDropsHeldLines) {
  LineBatch batch(100, 100, 100);
  batch.SetSize(10, 10);
  ASSERT_TRUE(batch.Add({0, 0}, {10, 10}, ClipLine({0, 0}, {10, 10}, PixelRect{0, 0, 10, 10}), 5));
  EXPECT_FALSE(batch.Empty());
  batch.SetSize(10, 10);
  EXPECT_TRUE(batch.Empty());
  EXPECT_FALSE(batch.MergeRepeat({0, 0}, {10, 10}, 6));
  std::vector<std::uint32_t> pixels(100, 0);
  batch.Draw(pixels.data());
  EXPECT_EQ(pixels, std::vector<std::uint32_t>(100, 0));
}

// Full when it holds its number of lines (repeats included), or its number
// of band shares (repeats taking none).
TEST(LineBatch, RefusesLinesWhenFull) {
  const PixelRect all{0, 0, 2000, 100};
  const PixelPoint left{0, 0};
  const PixelPoint right{9, 0};
  const PixelPoint bottom{0, 100};
  const LineSpan oneBand = ClipLine(left, right, all);
  const LineSpan fourBands = ClipLine(left, bottom, all);
  LineBatch byLines(2, 2, 1000);
  byLines.SetSize(2000, 100);
  ASSERT_EQ(byLines.BandHeight(), 32);
  EXPECT_TRUE(byLines.Add(left, right, oneBand, 1));
  EXPECT_TRUE(byLines.MergeRepeat(left, right, 2));
  EXPECT_FALSE(byLines.Add(left, bottom, fourBands, 3));
  EXPECT_FALSE(byLines.MergeRepeat(left, right, 4));
  LineBatch byShares(1000, 1000, 5);
  byShares.SetSize(2000, 100);
  EXPECT_TRUE(byShares.Add(left, bottom, fourBands, 1));
  EXPECT_TRUE(byShares.MergeRepeat(left, bottom, 2)) << "a repeat takes no more shares";
  std::vector<std::uint32_t> pixels(200000, 0);
  byShares.Draw(pixels.data());
  EXPECT_TRUE(byShares.Add(left, bottom, fourBands, 4));
  EXPECT_TRUE(byShares.Add(left, right, oneBand, 5));
  EXPECT_FALSE(byShares.Add(left, right, oneBand, 6));
  // Distinct lines and entries are counted apart.
  LineBatch byDistinct(1, 3, 1000);
  byDistinct.SetSize(2000, 100);
  EXPECT_TRUE(byDistinct.Add(left, right, oneBand, 1));
  EXPECT_FALSE(byDistinct.Add(left, bottom, fourBands, 2)) << "one distinct line only";
  EXPECT_TRUE(byDistinct.MergeRepeat(left, right, 3));
  EXPECT_TRUE(byDistinct.MergeRepeat(left, right, 4));
  EXPECT_FALSE(byDistinct.MergeRepeat(left, right, 5)) << "three entries only";
  // Lines whose error terms outgrow 16 bits are not held.
  EXPECT_TRUE(byShares.Holds(ClipLine({0, 5}, {16383, 6}, all)));
  EXPECT_FALSE(byShares.Holds(ClipLine({0, 5}, {16384, 6}, all)));
  EXPECT_FALSE(byShares.Holds(ClipLine({0, kMin}, {1, kMax}, all)));
}

// Bands are a power of two rows, eight or more, of at most 2^16 pixels;
// rows too long for eight of them leave nothing to hold.
TEST(LineBatch, BandHeightFollowsTheWidth) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {{1920, 32}, {2048, 32}, {2049, 16},
                                                         {2560, 16}, {1, 65536}, {3, 16384},
                                                         {8192, 8},  {8193, 0},  {0, 0}};
  LineBatch batch(10, 10, 10);
  for (const auto& [width, rows] : cases) {
    batch.SetSize(width, 10);
    EXPECT_EQ(batch.BandHeight(), rows) << width;
  }
  batch.SetSize(8193, 10);
  EXPECT_FALSE(batch.Holds(ClipLine({0, 0}, {5, 5}, PixelRect{0, 0, 8193, 10})));
}

// A line held again is known by its end points alone, whichever way it was
// drawn and wherever it lies.
TEST(LineBatch, MergeRepeatFindsHeldLinesByTheirEndPoints) {
  const PixelRect all{0, 0, 20, 20};
  struct Case {
    PixelPoint from;
    PixelPoint to;
  };
  const Case cases[] = {{{2, 3}, {6, 3}},
                        {{6, 6}, {2, 2}},
                        {{0, 4}, {4, 0}},
                        {{-5, 10}, {30, 12}},
                        {{15, 40}, {14, -3}}};
  LineBatch batch(100, 100, 100);
  batch.SetSize(20, 20);
  for (const Case& c : cases) {
    EXPECT_FALSE(batch.MergeRepeat(c.from, c.to, 1));
    ASSERT_TRUE(batch.Add(c.from, c.to, ClipLine(c.from, c.to, all), 1));
    EXPECT_TRUE(batch.MergeRepeat(c.from, c.to, 2)) << c.from.x << "," << c.from.y;
    EXPECT_FALSE(batch.MergeRepeat(c.to, c.from, 2)) << "reversed is another line";
    EXPECT_FALSE(batch.MergeRepeat(c.from, {c.to.x + 1, c.to.y}, 2));
  }
  std::vector<std::uint32_t> pixels(400, 0);
  batch.Draw(pixels.data());
  for (const Case& c : cases) EXPECT_FALSE(batch.MergeRepeat(c.from, c.to, 3)) << "drawn";
}

}  // namespace
