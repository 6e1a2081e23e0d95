// The first band's share of a span, and the constants that carry it from
// band to band.
#include "platform/raster/band_split.h"

#include <algorithm>
#include <cassert>
#include <limits>

std::int32_t BandSplit::BandOf(std::int32_t y, std::int32_t bandHeight) {
  assert(bandHeight >= 1);
  if (y >= 0) return y / bandHeight;
  return static_cast<std::int32_t>(
      -((-static_cast<std::int64_t>(y) + bandHeight - 1) / bandHeight));
}

BandSplit::BandSplit(const LineSpan& span, std::int32_t bandHeight) {
  assert(span.count > 0 && Downward(span) == span);
  assert(span.errorReset < (std::int64_t{1} << 15));
  assert(bandHeight >= 1);
  const std::int64_t count = span.count;
  const std::int64_t bandEnd = (std::int64_t{BandOf(span.first.y, bandHeight)} + 1) * bandHeight;
  const std::int64_t rows = bandEnd - span.first.y;  // rows of the first band from the span's start
  std::int64_t share = count;
  std::int64_t perBand = 0;
  if (!span.xMajor) {
    // One pixel a row.
    share = rows;
    perBand = bandHeight;
  } else if (span.errorStep != 0) {
    // The walk enters row first.y + m (m >= 1) at the first step t with
    // t errorStep > (m - 1) errorReset + error, so the first `rows` rows hold
    // floor(N / errorStep) + 1 pixels, N = (rows - 1) errorReset + error;
    // each further band adds bandHeight errorReset to N. Both fit 32 bits,
    // whose division is a good deal quicker than 64 on many processors.
    const auto g = static_cast<std::uint32_t>(span.errorStep);
    const auto n = static_cast<std::uint32_t>((rows - 1) * span.errorReset + span.error);
    const auto band = static_cast<std::uint32_t>(std::int64_t{bandHeight} * span.errorReset);
    share = n / g + 1;
    phase_ = static_cast<std::int16_t>(n % g);
    perBand = band / g;
    carry_ = static_cast<std::int16_t>(band % g);
    divisor_ = static_cast<std::int16_t>(g);
  }
  // A share this large never applies: the span ends first.
  perBand_ = static_cast<std::int16_t>(
      std::min<std::int64_t>(perBand, std::numeric_limits<std::int16_t>::max() - 1));
  share_ = static_cast<std::int16_t>(std::min(share, count));
  left_ = static_cast<std::int16_t>(count - share_);
}
