// Polar offsets in extended precision.
#include "figure/polar_offsets.h"

#include <cmath>

#include "figure/extended_math.h"

namespace figure {

Offset ExactPolarOffset(double radius, double angle) {
  const long double theta = kTwoPi * static_cast<long double>(angle) / 360;
  const long double r = radius;
  return {RoundToInt(r * std::cos(theta)), RoundToInt(r * std::sin(theta))};
}

Offset PolarOffset(double radius, double angle) { return ExactPolarOffset(radius, angle); }

}  // namespace figure
