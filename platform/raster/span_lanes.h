// Painting one span eight pixels at a time, band by band. The walk's error
// term chains every pixel to the one before, which leaves the processor
// waiting on each step; eight lanes, each eight pixels apart, break the
// chain. Lane j walks pixels j, j + 8, j + 16, ... of the span, and eight
// steps of the walk fold into one step of a lane: the error term drops by
// 8 errorStep less as many whole errorResets as fit, and the minor
// coordinate moves by that many, or by one more when the error term goes
// negative.
//
// A band holds at most 65,536 pixels, so within it a pixel's index fits 16
// bits, and so does the error term of a line shorter than 16,384 pixels:
// all eight lanes then sit in one vector of eight 16-bit values, which
// every x86-64 processor has, and their indices come out four at a time
// through a 64-bit register. The indices count from the top left of the
// band being painted, modulo 2^16; those painted are exact.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "platform/raster/line_raster.h"

typedef std::uint16_t LaneIndices __attribute__((vector_size(16)));
typedef std::int16_t LaneValues __attribute__((vector_size(16)));
typedef std::uint64_t LaneQuads __attribute__((vector_size(16)));

class SpanLanes {
 public:
  // Pixels in a band, at most.
  static constexpr std::int64_t kBandPixels = std::int64_t{1} << 16;

  // Whether the span's error terms fit the lanes' 16 bits.
  static bool Fits(const LineSpan& span) { return span.errorReset < (std::int64_t{1} << 15); }

  // Ready to paint `span` (visible, and Fits) in `colour` into a row-major
  // buffer with rows of `rowLength` pixels, the first band beginning at row
  // `top`. The lanes start `lead` pixels (0 to 7) before the span's first
  // pixel; those are never painted, and with the right lead the later
  // pieces begin on whole rounds of eight.
  void Start(const LineSpan& span, std::int32_t rowLength, std::int32_t top, std::uint32_t colour,
             std::int32_t lead);

  // Paints in `colour` from now on.
  void SetColour(std::uint32_t colour) { colour_ = colour; }

  // Paints the next `count` pixels of the span (count > 0), all in the band
  // whose first pixel is band[0], then counts the indices from `next`
  // pixels further on (the next band's first pixel, modulo 2^16).
  void Paint(std::uint32_t* band, std::int32_t count, std::uint16_t next);

 private:
  // The constants of a lane's step, held apart from the pixels: stores
  // through the pixel pointer could otherwise be to the members themselves.
  struct Step {
    LaneValues drop;
    LaneValues reset;
    LaneIndices round;
    LaneIndices minor;
  };
  Step Constants() const;
  static void Advance(const Step& step, LaneIndices& index, LaneValues& error);
  static void StoreAll(std::uint32_t* band, std::uint32_t colour, LaneIndices index);
  // Store some lanes only; the others store again the pixel of a lane that
  // is stored, which is harmless. Lanes [from, 8), the others repeating
  // lane 7; lanes [0, to), the others repeating lane 0; and lanes
  // [from, to) (from < to), the others repeating lane `from`.
  static void StoreFrom(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                        std::int32_t from);
  static void StoreBelow(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                         std::int32_t to);
  static void StoreBetween(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                           std::int32_t from, std::int32_t to);

  // The constants of a lane's step as the walk keeps them: one lane's worth
  // of Step, in 8 bytes, so that with the rest and a band split a walk fills
  // one cache line. Constants() spreads each over the eight lanes.
  struct LaneStep {
    std::int16_t drop = 0;    // 8 errorStep modulo errorReset
    std::int16_t reset = 1;   // errorReset
    std::uint16_t round = 0;  // the index change over eight steps, one minor step short
    std::uint16_t minor = 0;  // the minor step (as a bit pattern, like round)
  };
  static_assert(sizeof(LaneStep) == 8);

  LaneIndices index_;
  LaneValues error_;
  std::uint32_t colour_ = 0;
  std::int32_t done_ = 0;  // lanes of the current round already painted
  LaneStep step_;
};

namespace span_lanes_detail {

inline constexpr LaneValues kLaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7};

// Lane kLane of `values` in all eight lanes.
template <int kLane>
inline LaneValues Spread(LaneValues values) {
  return __builtin_shufflevector(values, values, kLane, kLane, kLane, kLane, kLane, kLane, kLane,
                                 kLane);
}

}  // namespace span_lanes_detail

inline SpanLanes::Step SpanLanes::Constants() const {
  using span_lanes_detail::Spread;
  // The four are read together, in one 64-bit load, and each spread from
  // there: a 16-bit field is lane (its offset / 2) of the load.
  std::uint64_t bits;
  __builtin_memcpy(&bits, &step_, sizeof bits);
  const LaneValues packed = __builtin_bit_cast(LaneValues, LaneQuads{bits, 0});
  Step step;
  step.drop = Spread<offsetof(LaneStep, drop) / 2>(packed);
  step.reset = Spread<offsetof(LaneStep, reset) / 2>(packed);
  step.round = __builtin_convertvector(Spread<offsetof(LaneStep, round) / 2>(packed), LaneIndices);
  step.minor = __builtin_convertvector(Spread<offsetof(LaneStep, minor) / 2>(packed), LaneIndices);
  return step;
}

inline void SpanLanes::Advance(const Step& step, LaneIndices& index, LaneValues& error) {
  error -= step.drop;
  // All ones in a lane whose error term went negative: it takes the extra
  // minor step and the reset.
  const LaneValues under = error >> 15;
  error += under & step.reset;
  index += step.round + (__builtin_convertvector(under, LaneIndices) & step.minor);
}

inline void SpanLanes::StoreAll(std::uint32_t* band, std::uint32_t colour, LaneIndices index) {
  // Four lanes at a time through a 64-bit register, then split with
  // shifts: lane by lane extraction would crowd the vector units, which
  // the lanes' own arithmetic needs.
  const LaneQuads quads = __builtin_bit_cast(LaneQuads, index);
  const std::uint64_t low = quads[0];
  const std::uint64_t high = quads[1];
  band[static_cast<std::uint16_t>(low)] = colour;
  band[static_cast<std::uint16_t>(low >> 16)] = colour;
  band[static_cast<std::uint16_t>(low >> 32)] = colour;
  band[low >> 48] = colour;
  band[static_cast<std::uint16_t>(high)] = colour;
  band[static_cast<std::uint16_t>(high >> 16)] = colour;
  band[static_cast<std::uint16_t>(high >> 32)] = colour;
  band[high >> 48] = colour;
}

namespace span_lanes_detail {

inline LaneIndices Choose(LaneValues keep, LaneIndices index, LaneIndices otherwise) {
  const LaneIndices kept = __builtin_convertvector(keep, LaneIndices);
  return (index & kept) | (otherwise & ~kept);
}

}  // namespace span_lanes_detail

inline void SpanLanes::StoreFrom(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                                 std::int32_t from) {
  using span_lanes_detail::kLaneNumbers;
  const LaneValues keep = kLaneNumbers > static_cast<std::int16_t>(from - 1);
  const LaneIndices last = __builtin_shufflevector(index, index, 7, 7, 7, 7, 7, 7, 7, 7);
  StoreAll(band, colour, span_lanes_detail::Choose(keep, index, last));
}

inline void SpanLanes::StoreBelow(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                                  std::int32_t to) {
  using span_lanes_detail::kLaneNumbers;
  const LaneValues keep = kLaneNumbers < static_cast<std::int16_t>(to);
  const LaneIndices first = __builtin_shufflevector(index, index, 0, 0, 0, 0, 0, 0, 0, 0);
  StoreAll(band, colour, span_lanes_detail::Choose(keep, index, first));
}

inline void SpanLanes::StoreBetween(std::uint32_t* band, std::uint32_t colour, LaneIndices index,
                                    std::int32_t from, std::int32_t to) {
  using span_lanes_detail::kLaneNumbers;
  const LaneValues keep = (kLaneNumbers > static_cast<std::int16_t>(from - 1)) &
                          (kLaneNumbers < static_cast<std::int16_t>(to));
  StoreAll(band, colour, span_lanes_detail::Choose(keep, index, LaneIndices{} + index[from]));
}

inline void SpanLanes::Paint(std::uint32_t* band, std::int32_t count, std::uint16_t next) {
  assert(count > 0);
  const Step step = Constants();
  const std::uint32_t colour = colour_;
  const std::int32_t done = done_;
  LaneIndices index = index_;
  LaneValues error = error_;
  // Pixels from the first lane of the current round to the end of this piece.
  std::int32_t total = done + count;
  if (total < 8) {
    StoreBetween(band, colour, index, done, total);
    done_ = total;
    index_ = index - next;
    return;
  }
  StoreFrom(band, colour, index, done);
  Advance(step, index, error);
  total -= 8;
  for (std::int32_t rounds = total >> 3; rounds > 0; --rounds) {
    StoreAll(band, colour, index);
    Advance(step, index, error);
  }
  total &= 7;
  if (total > 0) StoreBelow(band, colour, index, total);
  done_ = total;
  index_ = index - next;
  error_ = error;
}
