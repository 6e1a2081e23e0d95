// Painting one span a pixel at a time, band by band: the plain walk of
// TraceSpan (line_raster.h), able to stop at the end of a band and go on in
// the next. The engine paints with eight lanes (span_lanes.h); this is what
// they are measured against (raster_switches.h), with the same interface and
// the same 16-bit indices counted from the band's first pixel.
#pragma once

#include <cassert>
#include <cstdint>

#include "platform/raster/line_raster.h"
#include "platform/raster/span_lanes.h"

class SpanSteps {
 public:
  // As SpanLanes::Start(); the walk starts on the span's first pixel, so
  // `lead` is not needed.
  void Start(const LineSpan& span, std::int32_t rowLength, std::int32_t top, std::uint32_t colour,
             std::int32_t /*lead*/) {
    assert(span.count > 0 && SpanLanes::Fits(span));
    const std::int32_t major = span.majorSign * (span.xMajor ? 1 : rowLength);
    const std::int32_t minor = span.minorSign * (span.xMajor ? rowLength : 1);
    index_ =
        static_cast<std::uint16_t>(span.first.x + (std::int64_t{span.first.y} - top) * rowLength);
    error_ = static_cast<std::int32_t>(span.error);
    step_ = static_cast<std::int32_t>(span.errorStep);
    reset_ = static_cast<std::int32_t>(span.errorReset);
    major_ = static_cast<std::uint16_t>(major);
    minor_ = static_cast<std::uint16_t>(minor);
    colour_ = colour;
  }

  void SetColour(std::uint32_t colour) { colour_ = colour; }

  // As SpanLanes::Paint().
  void Paint(std::uint32_t* band, std::int32_t count, std::uint16_t next) {
    assert(count > 0);
    // In locals: stores through `band` could otherwise be to the members.
    std::uint16_t index = index_;
    std::int32_t error = error_;
    const std::int32_t step = step_;
    const std::int32_t reset = reset_;
    const std::uint16_t major = major_;
    const std::uint16_t minor = minor_;
    const std::uint32_t colour = colour_;
    for (; count > 0; --count) {
      band[index] = colour;
      index = static_cast<std::uint16_t>(index + major);
      error -= step;
      if (error < 0) {
        error += reset;
        index = static_cast<std::uint16_t>(index + minor);
      }
    }
    index_ = static_cast<std::uint16_t>(index - next);
    error_ = error;
  }

 private:
  std::int32_t error_ = 0;
  std::int32_t step_ = 0;
  std::int32_t reset_ = 1;
  std::uint32_t colour_ = 0;
  std::uint16_t index_ = 0;
  std::uint16_t major_ = 0;
  std::uint16_t minor_ = 0;
};
