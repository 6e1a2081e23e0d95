// The double-precision trigonometry and its bounds.
//
// How far a value here lies from the x87's, for theta the x87's extended
// angle: the double angle t takes three roundings of 2^-53 (the constant,
// the product, the quotient), so |t - theta| <= 2^-51 |theta|, and moves a
// sine or cosine by as much; the C library's double sine and cosine add an
// ulp (2^-52), the double product with the radius 2^-53 of it, and the
// x87's own sine and products a few 2^-63. So the values differ by less than
// |r| (|theta| + 2) 2^-51; the bounds are 2^9 times that and more, which
// also covers any other machine's double sine against this one's.
#include "figure/double_path.h"

#include <cmath>

#include "figure/extended_math.h"

namespace figure {

namespace {

constexpr double kTwoPiDouble = static_cast<double>(kTwoPi);
constexpr double kAmplitude = 250;
// Covers the 64-bit rounding of the swing plus any centre below 2^31.
constexpr double kCentreSlack = 0x1p-32;

double Bound(double radius, double t) { return std::fabs(radius) * (std::fabs(t) + 4) * 0x1p-42; }

}  // namespace

BoundedPair DoublePolarValues(double radius, double angle) {
  const double t = kTwoPiDouble * angle / 360;
  const double bound = Bound(radius, t);
  return {{radius * std::cos(t), bound}, {radius * std::sin(t), bound}};
}

BoundedPair DoubleSwingValues(double a) {
  const double tx = kTwoPiDouble * a / 360;
  const double ty = kTwoPiDouble * a / 180;
  return {{kAmplitude * std::cos(tx), Bound(kAmplitude, tx) + kCentreSlack},
          {kAmplitude * std::sin(ty), Bound(kAmplitude, ty) + kCentreSlack}};
}

std::optional<std::int32_t> DecidedRound(BoundedValue v) {
  // NaNs fail these comparisons too.
  if (!(std::fabs(v.value) < 0x1p30)) return std::nullopt;
  const double below = std::floor(v.value);
  const double fraction = v.value - below;  // exact
  if (!(std::fabs(fraction - 0.5) > v.bound)) return std::nullopt;
  return static_cast<std::int32_t>(fraction < 0.5 ? below : below + 1);
}

}  // namespace figure
