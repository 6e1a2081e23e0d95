// The figure's trigonometry in double precision alone, with a bound on how
// far each value can lie from the extended-precision value it stands for.
// Every IEEE machine forms the same angles here, bit for bit (a double
// product and quotient, never fused), and its C library's sines and cosines
// are within an ulp of each other's: the values agree between machines to
// far inside their bounds. A value farther than its bound from the
// half-integer where rounding turns therefore decides the rounding, and the
// integer is the one the x87's extended precision gives. On machines
// without the x87 the figure takes its integers from here.
#pragma once

#include <cstdint>
#include <optional>

namespace figure {

// A double-precision value, and a bound on its distance from the
// extended-precision value that it stands for.
struct BoundedValue {
  double value = 0;
  double bound = 0;
};

struct BoundedPair {
  BoundedValue x;
  BoundedValue y;
};

// radius cos theta and radius sin theta, theta = 2pi angle / 360: the
// offsets of LineToPolar before they are rounded.
BoundedPair DoublePolarValues(double radius, double angle);

// 250 cos(2pi a / 360) and 250 sin(2pi a / 180): the anchor's swing for
// figure angle a. The extended sum with the centre, rounded to 64 bits
// before it is rounded to an integer, moves by less than 2^-33 for any
// centre inside 32 bits; the bounds take that in, so a decided swing plus
// the centre rounds to the decided integer plus the centre.
BoundedPair DoubleSwingValues(double a);

// The integer nearest to v.value, when every value within v.bound of it
// rounds to that same integer and it lies inside +-2^30; otherwise none.
std::optional<std::int32_t> DecidedRound(BoundedValue v);

}  // namespace figure
