// Tests of the one-pixel-a-step span painter, which the benchmark puts in
// place of the lanes to measure what they buy: painted band by band as the
// batch paints, with the indices counted from each band's first pixel
// modulo 2^16, every band gets exactly the span's pixels in it, in the
// span's own order, including bands of exactly 2^16 pixels.
#include "platform/raster/span_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/raster/band_split.h"
#include "platform/raster/line_raster.h"
#include "platform/raster/span_lanes.h"
#include "tests/unit/raster/random_line.h"

namespace {

TEST(SpanSteps, BandByBandPaintsEachBandsPixelsInOrder) {
  LineMaker maker(9090, 2);
  int spans = 0;
  int banded = 0;
  for (int i = 0; i < 30000; ++i) {
    // Rows of 2,048 pixels in bands of 32 rows hold 2^16 pixels a band.
    const bool wide = maker.Uniform(0, 15) == 0;
    const std::int32_t width = wide ? 2048 : maker.Uniform(1, 40);
    const std::int32_t bandHeight = wide ? 32 : 8 * maker.Uniform(1, 6);
    const std::int32_t height = maker.Uniform(1, (wide ? 2 : 3) * bandHeight + 5);
    const auto [from, to] = maker.Line(width, height);
    const LineSpan span = Downward(ClipLine(from, to, PixelRect{0, 0, width, height}));
    if (span.count == 0 || !SpanLanes::Fits(span)) continue;
    ++spans;
    // Each pixel's place in the span's walk, 0 off the span.
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> expected(area, 0);
    std::uint32_t place = 0;
    TraceSpan(span, 0, 1, width,
              [&](std::ptrdiff_t index) { expected[static_cast<std::size_t>(index)] = ++place; });

    const std::int32_t firstBand = span.first.y / bandHeight;
    const std::int32_t lastBand = span.last.y / bandHeight;
    if (lastBand > firstBand) ++banded;
    const std::size_t bandPixels =
        static_cast<std::size_t>(bandHeight) * static_cast<std::size_t>(width);
    SpanSteps steps;
    steps.Start(span, width, firstBand * bandHeight, 0, 0);
    BandSplit split(span, bandHeight);
    std::vector<std::uint32_t> pixels(area, 0);
    std::uint32_t painted = 0;
    for (std::int32_t band = firstBand; band <= lastBand; ++band) {
      // One colour a pixel, the pixel's place: a pixel painted out of
      // order, or twice, or outside the band, shows.
      for (std::int32_t k = 0; k < split.Share(); ++k) {
        steps.SetColour(++painted);
        steps.Paint(pixels.data() + static_cast<std::size_t>(band) * bandPixels, 1,
                    k + 1 == split.Share() ? static_cast<std::uint16_t>(bandPixels) : 0);
      }
      if (split.Left() > 0) split.Next();
    }
    ASSERT_EQ(pixels, expected) << "line (" << from.x << "," << from.y << ")->(" << to.x << ","
                                << to.y << "), " << width << " wide, bands of " << bandHeight;
  }
  EXPECT_GT(spans, 2400);
  EXPECT_GT(banded, 700);
}

// Whole shares at once paint the same pixels as a pixel at a time.
TEST(SpanSteps, SharesPaintTheSpansPixels) {
  LineMaker maker(9191, 2);
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t width = maker.Uniform(1, 300);
    const std::int32_t bandHeight = 8;
    const std::int32_t height = maker.Uniform(1, 60);
    const auto [from, to] = maker.Line(width, height);
    const LineSpan span = Downward(ClipLine(from, to, PixelRect{0, 0, width, height}));
    if (span.count == 0 || !SpanLanes::Fits(span)) continue;
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> expected(area, 0);
    TraceSpan(span, 0, 1, width,
              [&](std::ptrdiff_t index) { expected[static_cast<std::size_t>(index)] = 5; });
    const std::int32_t firstBand = span.first.y / bandHeight;
    const std::int32_t lastBand = span.last.y / bandHeight;
    const std::size_t bandPixels = static_cast<std::size_t>(bandHeight * width);
    SpanSteps steps;
    steps.Start(span, width, firstBand * bandHeight, 5, 0);
    BandSplit split(span, bandHeight);
    std::vector<std::uint32_t> pixels(area, 0);
    for (std::int32_t band = firstBand; band <= lastBand; ++band) {
      steps.Paint(pixels.data() + static_cast<std::size_t>(band) * bandPixels, split.Share(),
                  static_cast<std::uint16_t>(bandPixels));
      if (split.Left() > 0) split.Next();
    }
    ASSERT_EQ(pixels, expected) << "line (" << from.x << "," << from.y << ")->(" << to.x << ","
                                << to.y << "), " << width << " wide";
  }
}

}  // namespace
