// Which pixels a cosmetic line covers, clipped to a rectangle: a
// Bresenham-style line, its integer error term walked one pixel per step
// along the major axis. This is pure geometry: it never writes a pixel.
// ClipLine() works out, once per line, the first and last visible step and
// the error term there, by division rather than by walking; TraceSpan()
// then walks only the visible pixels with no bounds test, handing each one's
// index to the caller, who decides what painting means.
//
// The rule: the line runs one pixel per column when |dx| >= |dy| (so 45
// degrees is x-major), one per row otherwise. It paints its start pixel and
// not its end pixel; a zero-length line paints nothing. In each column (row)
// the pixel nearest the ideal line is painted, and a tie goes to the smaller
// y (x) whichever way the line runs, so a reversed line differs only in
// which end pixel it paints.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/raster_types.h"

// The visible stretch of one line: `count` pixels from `first` to `last`, one
// per step along the major axis. The minor coordinate moves by one whenever
// the error term, which drops by `errorStep` each step, goes negative; it is
// then raised by `errorReset`. Every quantity here is bounded by the line's
// 32-bit deltas times two, so 64 bits suffice for the walk.
struct LineSpan {
  std::int64_t count = 0;  // 0 when nothing is visible
  PixelPoint first;
  PixelPoint last;
  bool xMajor = true;
  std::int32_t majorSign = 1;  // +1 or -1
  std::int32_t minorSign = 1;  // +1 or -1 (irrelevant when errorStep is 0)
  std::int64_t error = 0;      // in [0, errorReset)
  std::int64_t errorStep = 0;
  std::int64_t errorReset = 1;
  // The error term the walk holds at `last`, so the span can be walked from
  // either end without a division.
  std::int64_t lastError = 0;
  friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// What of the line from `from` towards `to` falls inside `clip`.
// Any 32-bit end points are allowed; the work does not depend on how far
// outside the rectangle they lie.
LineSpan ClipLine(PixelPoint from, PixelPoint to, const PixelRect& clip);

// The same pixels walked from `last` back to `first`. Stepping back raises the
// error term, and the minor coordinate steps back when it reaches
// errorReset; counted down from errorReset - 1 instead, that is the usual
// walk again, with both signs turned round.
LineSpan Reversed(const LineSpan& span);

// The span walked so that y never decreases: as it is, or reversed. A span
// within one row keeps its direction.
LineSpan Downward(const LineSpan& span);

// Calls plot(origin + x * xStride + y * yStride) for each pixel of the span,
// in drawing order. With xStride 1 and yStride the row length this is the
// pixel's offset in a row-major buffer.
template <class Plot>
inline void TraceSpan(const LineSpan& span, std::ptrdiff_t origin, std::ptrdiff_t xStride,
                      std::ptrdiff_t yStride, Plot&& plot) {
  if (span.count <= 0) return;
  const std::ptrdiff_t majorStride = span.majorSign * (span.xMajor ? xStride : yStride);
  const std::ptrdiff_t minorStride = span.minorSign * (span.xMajor ? yStride : xStride);
  std::ptrdiff_t index = origin + span.first.x * xStride + span.first.y * yStride;
  std::int64_t error = span.error;
  const std::int64_t step = span.errorStep;
  const std::int64_t reset = span.errorReset;
  // The index only moves between plots, so it never leaves the span: no step
  // is taken past the last pixel.
  plot(index);
  for (std::int64_t left = span.count - 1; left > 0; --left) {
    index += majorStride;
    error -= step;
    if (error < 0) {
      error += reset;
      index += minorStride;
    }
    plot(index);
  }
}
