// The seam between a canvas and whatever receives its lines: the in-memory
// drawing surface, the on-screen window (which also paces and presents), or a
// recorder in benchmarks and tests.
#pragma once

#include "platform/raster/raster_types.h"

class LineTarget {
 public:
  virtual ~LineTarget() = default;
  // Draws the one-pixel line from `from` towards `to` in the pen value
  // `colour` (the start pixel is painted, the end pixel is not).
  virtual void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) = 0;
};
