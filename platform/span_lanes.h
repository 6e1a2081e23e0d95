// Painting one span eight pixels at a time. The walk's error term chains
// every pixel to the one before, which leaves the processor waiting on each
// step; eight lanes, each eight pixels apart, break the chain. Lane j walks
// pixels j, j + 8, j + 16, ... of the span, and eight steps of the walk fold
// into one step of a lane: the error term drops by 8 errorStep less as many
// whole errorResets as fit, and the minor coordinate moves by that many, or
// by one more when the error term goes negative. The lanes sit in two
// vectors of four 32-bit values, which every x86-64 processor has; the
// pixels are still stored one at a time.
//
// A span is painted in pieces (a band's share at a time). A piece may paint
// up to seven pixels of the next piece early, to finish its round of eight,
// but never past the span's end: whoever paints the pieces in order paints
// the next piece later anyway, and so paints those pixels again in their
// proper turn. A pixel of an earlier piece is never painted again.
#pragma once

#include <cstdint>

#include "platform/line_raster.h"

typedef std::uint32_t LaneIndices __attribute__((vector_size(16)));
typedef std::int32_t LaneValues __attribute__((vector_size(16)));

class SpanLanes {
 public:
  // Whether the span's walk fits the lanes' 32-bit arithmetic. The pixel
  // indices must fit too, which is the caller's part: its buffer holds fewer
  // than 2^31 pixels.
  static bool Fits(const LineSpan& span) {
    return span.errorReset < (std::int64_t{1} << 30) && span.count < (std::int64_t{1} << 30);
  }

  // Ready to paint `span` (visible, and Fits) in `colour` into a row-major
  // buffer with rows of `rowLength` pixels. The lanes start `lead` pixels
  // (0 to 7) before the span's first pixel; those are never painted, and
  // with the right lead later pieces begin on whole rounds of eight.
  void Start(const LineSpan& span, std::int32_t rowLength, std::uint32_t colour, std::int32_t lead);

  // Paints the next `count` pixels of the span (count > 0), which has
  // `after` pixels beyond them. Lanes with nothing to paint store to
  // pixels[spare], a pixel nobody reads.
  void Paint(std::uint32_t* pixels, std::uint32_t spare, std::int32_t count, std::int32_t after);

 private:
  // The constants of a lane's step, held apart from the pixels: stores
  // through the pixel pointer could otherwise be the members themselves.
  struct Step {
    LaneValues drop;
    LaneValues reset;
    LaneIndices round;
    LaneIndices minor;
  };
  Step Constants() const;
  static void Advance(const Step& step, LaneIndices& low, LaneIndices& high, LaneValues& errorLow,
                      LaneValues& errorHigh);
  static void StoreAll(std::uint32_t* pixels, std::uint32_t colour, LaneIndices low,
                       LaneIndices high);
  // Stores lanes [from, to); the others go to the spare pixel.
  static void StoreSome(std::uint32_t* pixels, std::uint32_t colour, std::uint32_t spare,
                        LaneIndices low, LaneIndices high, std::int32_t from, std::int32_t to);

  LaneIndices index_[2];  // lanes 0-3 and 4-7
  LaneValues error_[2];
  std::int32_t errorDrop_ = 0;   // 8 errorStep modulo errorReset
  std::int32_t errorReset_ = 1;
  std::uint32_t roundStep_ = 0;  // index change over eight steps, one minor step short
  std::uint32_t minorStep_ = 0;
  std::uint32_t colour_ = 0;
  std::int32_t done_ = 0;        // lanes of the current round already painted
};

inline SpanLanes::Step SpanLanes::Constants() const {
  const std::int32_t drop = errorDrop_;
  const std::int32_t reset = errorReset_;
  const std::uint32_t round = roundStep_;
  const std::uint32_t minor = minorStep_;
  Step step;
  step.drop = LaneValues{drop, drop, drop, drop};
  step.reset = LaneValues{reset, reset, reset, reset};
  step.round = LaneIndices{round, round, round, round};
  step.minor = LaneIndices{minor, minor, minor, minor};
  return step;
}

inline void SpanLanes::Advance(const Step& step, LaneIndices& low, LaneIndices& high,
                               LaneValues& errorLow, LaneValues& errorHigh) {
  errorLow -= step.drop;
  errorHigh -= step.drop;
  // All ones in a lane whose error term went negative: it takes the extra
  // minor step and the reset.
  const LaneValues underLow = errorLow >> 31;
  const LaneValues underHigh = errorHigh >> 31;
  errorLow += underLow & step.reset;
  errorHigh += underHigh & step.reset;
  low += step.round + (__builtin_convertvector(underLow, LaneIndices) & step.minor);
  high += step.round + (__builtin_convertvector(underHigh, LaneIndices) & step.minor);
}

inline void SpanLanes::StoreAll(std::uint32_t* pixels, std::uint32_t colour, LaneIndices low,
                                LaneIndices high) {
  pixels[low[0]] = colour;
  pixels[low[1]] = colour;
  pixels[low[2]] = colour;
  pixels[low[3]] = colour;
  pixels[high[0]] = colour;
  pixels[high[1]] = colour;
  pixels[high[2]] = colour;
  pixels[high[3]] = colour;
}

inline void SpanLanes::StoreSome(std::uint32_t* pixels, std::uint32_t colour, std::uint32_t spare,
                                 LaneIndices low, LaneIndices high, std::int32_t from,
                                 std::int32_t to) {
  const LaneValues lanesLow = {0, 1, 2, 3};
  const LaneValues lanesHigh = {4, 5, 6, 7};
  const LaneValues below = {from - 1, from - 1, from - 1, from - 1};
  const LaneValues end = {to, to, to, to};
  const LaneIndices keepLow = __builtin_convertvector((lanesLow > below) & (end > lanesLow), LaneIndices);
  const LaneIndices keepHigh =
      __builtin_convertvector((lanesHigh > below) & (end > lanesHigh), LaneIndices);
  const LaneIndices spares = {spare, spare, spare, spare};
  StoreAll(pixels, colour, (low & keepLow) | (spares & ~keepLow),
           (high & keepHigh) | (spares & ~keepHigh));
}

inline void SpanLanes::Paint(std::uint32_t* pixels, std::uint32_t spare, std::int32_t count,
                             std::int32_t after) {
  const Step step = Constants();
  const std::uint32_t colour = colour_;
  const std::int32_t done = done_;
  LaneIndices low = index_[0];
  LaneIndices high = index_[1];
  LaneValues errorLow = error_[0];
  LaneValues errorHigh = error_[1];
  // Both counted from the first lane of the current round: to the end of
  // this piece, and to the end of the span.
  std::int32_t total = done + count;
  std::int32_t reach = total + after;
  if (done > 0) {
    StoreSome(pixels, colour, spare, low, high, done, reach < 8 ? reach : 8);
    if (total < 8) {
      done_ = total;
      return;
    }
    Advance(step, low, high, errorLow, errorHigh);
    total -= 8;
    reach -= 8;
  }
  for (std::int32_t rounds = total >> 3; rounds > 0; --rounds) {
    StoreAll(pixels, colour, low, high);
    Advance(step, low, high, errorLow, errorHigh);
  }
  reach -= total & ~7;
  total &= 7;
  if (total > 0) {
    if (reach >= 8) {
      StoreAll(pixels, colour, low, high);
    } else {
      StoreSome(pixels, colour, spare, low, high, 0, reach);
    }
  }
  done_ = total;
  index_[0] = low;
  index_[1] = high;
  error_[0] = errorLow;
  error_[1] = errorHigh;
}
