// The first band's share of a span, and the constants that carry it from
// band to band.
#include "platform/band_split.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Quotient and remainder of non-negative n by positive d, in 32 bits when
// they fit (a good deal quicker than 64 on many processors).
std::pair<std::int64_t, std::int64_t> Divide(std::int64_t n, std::int64_t d) {
  if (n <= std::numeric_limits<std::uint32_t>::max() && d <= std::numeric_limits<std::uint32_t>::max()) {
    const auto narrowN = static_cast<std::uint32_t>(n);
    const auto narrowD = static_cast<std::uint32_t>(d);
    return {narrowN / narrowD, narrowN % narrowD};
  }
  return {n / d, n % d};
}

}  // namespace

std::int32_t BandSplit::BandOf(std::int32_t y, std::int32_t bandHeight) {
  if (y >= 0) return y / bandHeight;
  return static_cast<std::int32_t>(-((-static_cast<std::int64_t>(y) + bandHeight - 1) / bandHeight));
}

BandSplit::BandSplit(const LineSpan& span, std::int32_t bandHeight) {
  const std::int64_t count = span.count;
  const std::int64_t bandEnd = (std::int64_t{BandOf(span.first.y, bandHeight)} + 1) * bandHeight;
  const std::int64_t rows = bandEnd - span.first.y;  // rows of the first band from the span's start
  std::int64_t share = count;
  if (!span.xMajor) {
    // One pixel a row.
    share = rows;
    perBand_ = bandHeight;
  } else if (span.errorStep != 0) {
    // The walk enters row first.y + m (m >= 1) at the first step t with
    // t errorStep > (m - 1) errorReset + error, so the first `rows` rows hold
    // floor(N / errorStep) + 1 pixels, N = (rows - 1) errorReset + error;
    // each further band adds bandHeight errorReset to N.
    const std::int64_t g = span.errorStep;
    const std::int64_t n = (rows - 1) * span.errorReset + span.error;
    const std::int64_t band = std::int64_t{bandHeight} * span.errorReset;
    const auto [quotient, remainder] = Divide(n, g);
    share = quotient + 1;
    phase_ = static_cast<std::uint32_t>(remainder);
    const auto [perBand, carry] = Divide(band, g);
    // A share this large never applies: the span ends first.
    perBand_ = static_cast<std::int32_t>(
        std::min<std::int64_t>(perBand, std::numeric_limits<std::int32_t>::max() - 1));
    carry_ = static_cast<std::uint32_t>(carry);
    divisor_ = static_cast<std::uint32_t>(g);
  }
  share_ = static_cast<std::int32_t>(std::min(share, count));
  left_ = static_cast<std::int32_t>(count - share_);
}
