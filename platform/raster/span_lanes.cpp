// Setting up a span's eight lanes: where each lane starts and its error
// term there, all eight at once, and the constants of a lane's eight-pixel
// step.
#include "platform/raster/span_lanes.h"

#include <cassert>

void SpanLanes::Start(const LineSpan& span, std::int32_t rowLength, std::int32_t top,
                      std::uint32_t colour, std::int32_t lead) {
  assert(span.count > 0 && Fits(span));
  assert(lead >= 0 && lead <= 7);
  typedef std::int32_t Quad __attribute__((vector_size(16)));
  // Fits() bounds the reset below 2^15 and a band's rows below 2^16
  // pixels, so every quantity here fits 32 bits.
  const auto step = static_cast<std::int32_t>(span.errorStep);
  const auto reset = static_cast<std::int32_t>(span.errorReset);
  const std::int32_t major = span.majorSign * (span.xMajor ? 1 : rowLength);
  const std::int32_t minor = span.minorSign * (span.xMajor ? rowLength : 1);
  // Index arithmetic wraps modulo 2^16; the pixels painted are all inside
  // their band.
  const auto index =
      static_cast<std::int32_t>(span.first.x + (std::int64_t{span.first.y} - top) * rowLength);
  // Lane j starts at the span's pixel k = j - lead, k steps from the first
  // (back over the lead when negative). Without its resets the error term
  // there is error - k step, in (-7 reset, 8 reset) since step <= reset; the
  // resets are the minor steps taken, as many as bring it into [0, reset).
  // Found bit by bit rather than by a division, from the term raised by 7
  // resets so that it starts positive; four lanes at a time, in the vector
  // registers every x86-64 processor has.
  const auto lanes = [&](Quad k, Quad& laneIndex, Quad& laneError) {
    Quad error = static_cast<std::int32_t>(span.error) + 7 * reset - k * step;
    Quad raised = {};
    for (std::int32_t bit = 8; bit > 0; bit >>= 1) {
      const Quad fits = error > bit * reset - 1;  // all ones where it does
      error -= fits & (bit * reset);
      raised += fits & bit;
    }
    laneIndex = index + k * major + (7 - raised) * minor;
    laneError = error;
  };
  Quad low;
  Quad high;
  Quad lowError;
  Quad highError;
  lanes(Quad{0, 1, 2, 3} - lead, low, lowError);
  lanes(Quad{4, 5, 6, 7} - lead, high, highError);
  index_ = __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7),
                                   LaneIndices);
  error_ = __builtin_convertvector(
      __builtin_shufflevector(lowError, highError, 0, 1, 2, 3, 4, 5, 6, 7), LaneValues);
  // step <= reset, so eight steps hold at most eight resets: found bit by
  // bit rather than by a division.
  std::int64_t drops = 8 * step;
  std::int64_t resets = 0;
  for (std::int64_t bit = 8; bit > 0; bit >>= 1) {
    const std::int64_t fits = drops >= bit * reset;
    drops -= fits * bit * reset;
    resets += fits * bit;
  }
  step_.drop = static_cast<std::int16_t>(drops);
  step_.reset = static_cast<std::int16_t>(reset);
  step_.round = static_cast<std::uint16_t>(8 * major + resets * minor);
  step_.minor = static_cast<std::uint16_t>(minor);
  colour_ = colour;
  done_ = lead;
}
