// Tests of splitting a span into bands of rows: which band a row is in, and
// how many of a span's pixels each band holds (what drawing band by band
// relies on), carried from band to band without walking the span.
#include "platform/raster/band_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/raster/line_raster.h"
#include "tests/unit/raster/random_line.h"
#include "tests/unit/raster/span_pixels.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Each band's share, carried from band to band, must be the number of the
// span's pixels whose row lies in that band, for spans of every slope and
// direction, starting anywhere in a band, and bands from one row upwards.
TEST(BandSplit, SharesCountThePixelsInEachBand) {
  LineMaker maker(8080);
  int checked = 0;
  int manyBands = 0;
  for (int i = 0; i < 150000; ++i) {
    const PixelRect clip = maker.NearbyClip(50, 60);
    const auto [from, to] = maker.Line(clip);
    const LineSpan span = Downward(ClipLine(from, to, clip));
    if (span.count == 0 || span.errorReset >= (std::int64_t{1} << 15)) continue;
    const std::int32_t heights[] = {1, 2, 3, 7, 8, 32, 1000};
    const std::int32_t height = heights[maker.Uniform(0, 6)];
    const std::int32_t firstBand = BandSplit::BandOf(span.first.y, height);
    const std::int32_t lastBand = BandSplit::BandOf(span.last.y, height);
    std::vector<std::int32_t> expected(static_cast<std::size_t>(lastBand - firstBand + 1), 0);
    for (const PixelPoint p : Trace(span, clip)) {
      const std::int32_t band = BandSplit::BandOf(p.y, height);
      ASSERT_GE(band, firstBand);
      ASSERT_LE(band, lastBand);
      ++expected[static_cast<std::size_t>(band - firstBand)];
    }
    std::vector<std::int32_t> shares;
    BandSplit split(span, height);
    std::int64_t total = 0;
    while (true) {
      shares.push_back(split.Share());
      total += split.Share();
      ASSERT_EQ(total + split.Left(), span.count);
      if (split.Left() == 0 || shares.size() > expected.size()) break;
      split.Next();
    }
    ASSERT_EQ(shares, expected) << "line (" << from.x << "," << from.y << ")->(" << to.x << ","
                                << to.y << "), bands of " << height;
    ++checked;
    if (expected.size() > 2) ++manyBands;
  }
  EXPECT_GT(checked, 5000);
  EXPECT_GT(manyBands, 1800);
}

TEST(BandSplit, BandOfRoundsDown) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 0},    {31, 0},   {32, 1},           {-1, -1},
      {-32, -1}, {-33, -2}, {kMin, kMin / 32}, {kMax, kMax / 32}};
  for (const auto& [y, band] : cases) EXPECT_EQ(BandSplit::BandOf(y, 32), band) << y;
  EXPECT_EQ(BandSplit::BandOf(kMin, 3), -715827883);
}

}  // namespace
