// Tests of painting a span by its lanes: in pieces of any size, or band by
// band as the batch paints it, each piece paints exactly its own pixels and
// nothing else.
#include "platform/raster/span_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/band_split.h"
#include "platform/raster/line_raster.h"
#include "tests/unit/raster/random_line.h"

namespace {

// End points near the buffer in two shares of five (LineMaker), so that most
// lines cross it.
constexpr std::int32_t kNearShares = 2;

// The pixels of a span in walking order, as indices into a buffer of rows
// `width` long.
std::vector<std::uint32_t> SpanIndices(const LineSpan& span, std::int32_t width) {
  std::vector<std::uint32_t> indices;
  TraceSpan(span, 0, 1, width,
            [&](std::ptrdiff_t index) { indices.push_back(static_cast<std::uint32_t>(index)); });
  return indices;
}

// Pieces of any size, with any lead, the indices counted from the buffer's
// first pixel throughout: each piece paints exactly its own pixels.
TEST(SpanLanes, EachPiecePaintsExactlyItsOwnPixels) {
  LineMaker maker(6060, kNearShares);
  int spans = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::int32_t width = maker.Uniform(1, 40);
    const std::int32_t height = maker.Uniform(1, 40);
    const auto [from, to] = maker.Line(width, height);
    LineSpan span = ClipLine(from, to, PixelRect{0, 0, width, height});
    if (span.count == 0 || !SpanLanes::Fits(span)) continue;
    if (maker.Uniform(0, 1) == 0) span = Downward(span);
    ++spans;
    const std::vector<std::uint32_t> order = SpanIndices(span, width);
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Where each pixel comes in the span; -1 off the span.
    std::vector<std::int64_t> position(area, -1);
    for (std::size_t k = 0; k < order.size(); ++k)
      position[order[k]] = static_cast<std::int64_t>(k);

    std::vector<std::uint32_t> pixels(area, 0);
    const std::int32_t lead = maker.Uniform(0, 7);
    const std::int32_t count = static_cast<std::int32_t>(span.count);
    SpanLanes lanes;
    lanes.Start(span, width, 0, 7, lead);
    std::int32_t painted = 0;
    while (painted < count) {
      const std::int32_t size =
          std::min(count - painted, maker.Uniform(1, maker.Uniform(0, 1) ? 9 : 30));
      // The piece's pixels are told apart by clearing the buffer before it.
      std::fill(pixels.begin(), pixels.end(), 0);
      lanes.Paint(pixels.data(), size, 0);
      for (std::size_t p = 0; p < area; ++p) {
        const bool mine = position[p] >= painted && position[p] < painted + size;
        ASSERT_EQ(pixels[p], mine ? 7u : 0u)
            << "piece [" << painted << ", " << painted + size << ") of " << count
            << ", span position " << position[p] << ", line (" << from.x << "," << from.y << ")->("
            << to.x << "," << to.y << ") lead " << lead;
      }
      painted += size;
    }
  }
  EXPECT_GT(spans, 5000);
}

// As the batch paints: a downward span band by band, each band's share with
// the indices counted from the band's first pixel, on buffers whose bands
// hold up to 2^16 pixels. Each band gets exactly the span's pixels in it.
TEST(SpanLanes, BandByBandPaintsEachBandsPixels) {
  LineMaker maker(7070, kNearShares);
  int spans = 0;
  int banded = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::int32_t width =
        maker.Uniform(0, 3) == 0 ? maker.Uniform(1000, 8192) : maker.Uniform(1, 40);
    const std::int32_t most = static_cast<std::int32_t>(SpanLanes::kBandPixels / 8 / width);
    const std::int32_t bandHeight = 8 * maker.Uniform(1, std::min(most, 6));
    const std::int32_t height = maker.Uniform(1, 3 * bandHeight + 5);
    if (std::int64_t{width} * height > 400000) continue;
    const auto [from, to] = maker.Line(width, height);
    const LineSpan span = Downward(ClipLine(from, to, PixelRect{0, 0, width, height}));
    if (span.count == 0 || !SpanLanes::Fits(span)) continue;
    ++spans;
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::int64_t> position(area, -1);
    const std::vector<std::uint32_t> order = SpanIndices(span, width);
    for (std::size_t k = 0; k < order.size(); ++k)
      position[order[k]] = static_cast<std::int64_t>(k);

    const std::int32_t firstBand = span.first.y / bandHeight;
    const std::int32_t lastBand = span.last.y / bandHeight;
    if (lastBand > firstBand) ++banded;
    const std::size_t bandPixels =
        static_cast<std::size_t>(bandHeight) * static_cast<std::size_t>(width);
    SpanLanes lanes;
    lanes.Start(span, width, firstBand * bandHeight, 9, span.xMajor ? 0 : span.first.y % 8);
    BandSplit split(span, bandHeight);
    std::vector<std::uint32_t> pixels(area, 0);
    for (std::int32_t band = firstBand; band <= lastBand; ++band) {
      std::fill(pixels.begin(), pixels.end(), 0);
      lanes.Paint(pixels.data() + static_cast<std::size_t>(band) * bandPixels, split.Share(),
                  static_cast<std::uint16_t>(bandPixels));
      // Exactly the span's pixels of this band, and nothing elsewhere.
      const std::size_t begin = static_cast<std::size_t>(band) * bandPixels;
      const std::size_t end = std::min(area, begin + bandPixels);
      std::size_t mine = 0;
      for (std::size_t p = begin; p < end; ++p) {
        mine += position[p] >= 0;
        ASSERT_EQ(pixels[p], position[p] >= 0 ? 9u : 0u)
            << "band " << band << " of rows " << bandHeight << ", width " << width << ", line ("
            << from.x << "," << from.y << ")->(" << to.x << "," << to.y << ")";
      }
      ASSERT_EQ(static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), 9u)), mine);
      if (split.Left() > 0) split.Next();
    }
  }
  EXPECT_GT(spans, 4000);
  EXPECT_GT(banded, 1500);
}

}  // namespace
