// How the pixels of a downward span fall into bands of rows, band k holding
// rows [k h, (k + 1) h). Drawing band by band needs each band's share of a
// span without walking it: a span running mostly down has one pixel a row, so
// its share is a count of rows; one running mostly across has a run of
// pixels in each row, and finding where the run of a given row ends takes a
// division. That division is done once, for the first band; every later
// band's share follows from the previous one with an addition and a
// comparison (the shares of whole bands differ by at most one).
//
// It is kept in 16 bits, as the lanes that draw spans are: the batch holds
// only spans whose error terms fit them.
#pragma once

#include <cassert>
#include <cstdint>

#include "platform/raster/line_raster.h"

class BandSplit {
 public:
  BandSplit() = default;

  // `span` must be visible and downward (see Downward()), with errorReset
  // below 2^15 (and so count below 2^14); bandHeight is at least 1.
  BandSplit(const LineSpan& span, std::int32_t bandHeight);

  // The band holding row y (rows may be negative).
  static std::int32_t BandOf(std::int32_t y, std::int32_t bandHeight);

  // The span's pixels in the current band, and those in the bands below it.
  std::int32_t Share() const { return share_; }
  std::int32_t Left() const { return left_; }

  // Moves to the next band; only while Left() is positive.
  void Next() {
    assert(left_ > 0);
    const std::int32_t phase = phase_ + carry_;
    const bool extra = phase >= divisor_;
    phase_ = static_cast<std::int16_t>(extra ? phase - divisor_ : phase);
    const std::int32_t share = perBand_ + static_cast<std::int32_t>(extra);
    share_ = static_cast<std::int16_t>(share < left_ ? share : left_);
    left_ = static_cast<std::int16_t>(left_ - share_);
  }

 private:
  std::int16_t share_ = 0;
  std::int16_t left_ = 0;
  // A whole band holds perBand_ pixels, or one more when the phase, raised
  // by carry_, reaches divisor_ (and then drops by it). All three stay
  // below errorStep, so below 2^15.
  std::int16_t perBand_ = 0;
  std::int16_t carry_ = 0;
  std::int16_t divisor_ = 1;
  std::int16_t phase_ = 0;
};
