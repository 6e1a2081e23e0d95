// The rounded offset of a point at (radius, angle) from the centre, the one
// piece of trigonometry behind every line of the figure.
#pragma once

#include <cstdint>

namespace figure {

struct Offset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// round(radius * cos theta), round(radius * sin theta) with
// theta = 2pi * angle / 360, everything in extended precision: the
// definition, one sinl and one cosl per call.
Offset ExactPolarOffset(double radius, double angle);

// The same integers as ExactPolarOffset for every argument.
Offset PolarOffset(double radius, double angle);

}  // namespace figure
