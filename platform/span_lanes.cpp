// Setting up a span's eight lanes: the first eight pixels (less the lead)
// walked one at a time, and the constants of a lane's eight-pixel step.
#include "platform/span_lanes.h"

void SpanLanes::Start(const LineSpan& span, std::int32_t rowLength, std::int32_t top,
                      std::uint32_t colour, std::int32_t lead) {
  const std::int64_t step = span.errorStep;
  const std::int64_t reset = span.errorReset;
  const std::int64_t major = span.majorSign * std::int64_t{span.xMajor ? 1 : rowLength};
  const std::int64_t minor = span.minorSign * std::int64_t{span.xMajor ? rowLength : 1};
  // Index arithmetic wraps modulo 2^16; the pixels painted are all inside
  // their band.
  std::int64_t index = span.first.x + (std::int64_t{span.first.y} - top) * rowLength;
  std::int64_t error = span.error;
  // Back over the lead: a step undone raises the error term, and the minor
  // step is undone when it reaches the reset.
  for (std::int32_t k = 0; k < lead; ++k) {
    error += step;
    const std::int64_t back = error >= reset;
    error -= back * reset;
    index -= major + back * minor;
  }
  // The branches here would go either way at random: arithmetic instead.
  for (int lane = 0; lane < 8; ++lane) {
    index_[lane] = static_cast<std::uint16_t>(index);
    error_[lane] = static_cast<std::int16_t>(error);
    error -= step;
    const std::int64_t under = error < 0;
    error += under * reset;
    index += major + under * minor;
  }
  // step <= reset, so eight steps hold at most eight resets: found bit by
  // bit rather than by a division.
  std::int64_t drops = 8 * step;
  std::int64_t resets = 0;
  for (std::int64_t bit = 8; bit > 0; bit >>= 1) {
    const std::int64_t fits = drops >= bit * reset;
    drops -= fits * bit * reset;
    resets += fits * bit;
  }
  steps_[0] = static_cast<std::int16_t>(drops);
  steps_[1] = static_cast<std::int16_t>(reset);
  steps_[2] = static_cast<std::int16_t>(static_cast<std::uint16_t>(8 * major + resets * minor));
  steps_[3] = static_cast<std::int16_t>(static_cast<std::uint16_t>(minor));
  colour_ = colour;
  done_ = lead;
}
