// How the pixels of a downward span fall into bands of rows, band k holding
// rows [k h, (k + 1) h). Drawing band by band needs each band's share of a
// span without walking it: a span running mostly down has one pixel a row, so
// its share is a count of rows; one running mostly across has a run of
// pixels in each row, and finding where the run of a given row ends takes a
// division. That division is done once, for the first band; every later
// band's share follows from the previous one with an addition and a
// comparison (the shares of whole bands differ by at most one).
#pragma once

#include <cstdint>

#include "platform/line_raster.h"

class BandSplit {
 public:
  BandSplit() = default;

  // `span` must be visible and downward (see Downward()), with errorReset
  // below 2^31 and count below 2^31; bandHeight is at least 1.
  BandSplit(const LineSpan& span, std::int32_t bandHeight);

  // The band holding row y (rows may be negative).
  static std::int32_t BandOf(std::int32_t y, std::int32_t bandHeight);

  // The span's pixels in the current band, and those in the bands below it.
  std::int32_t Share() const { return share_; }
  std::int32_t Left() const { return left_; }

  // Moves to the next band; only while Left() is positive.
  void Next() {
    // Both terms are below 2^31, so their sum fits unsigned.
    const std::uint32_t phase = phase_ + carry_;
    const bool extra = phase >= divisor_;
    phase_ = extra ? phase - divisor_ : phase;
    const std::int32_t share = perBand_ + static_cast<std::int32_t>(extra);
    share_ = share < left_ ? share : left_;
    left_ -= share_;
  }

 private:
  std::int32_t share_ = 0;
  std::int32_t left_ = 0;
  // A whole band holds perBand_ pixels, or one more when the phase, raised
  // by carry_, reaches divisor_ (and then drops by it).
  std::int32_t perBand_ = 0;
  std::uint32_t carry_ = 0;
  std::uint32_t divisor_ = 1;
  std::uint32_t phase_ = 0;
};
