// The fuzzer's own reading of the cosmetic-line rule, kept apart from the
// surface's raster on purpose: it shares no code or method with it. Each
// visible pixel is worked out from the closed form, the nearest minor
// coordinate of the ideal line at that step, rather than by stepping an error
// term; and the run of visible steps is found by solving the clip bounds for
// the step number in 128 bits, so a line from the far end of int32 costs no
// more than a short one.
#pragma once

#include <cstdint>

namespace reference {

__extension__ typedef __int128 Wide;

// Quotients of a positive divisor, rounded down and up.
inline Wide FloorDiv(Wide n, Wide d) {
  const Wide q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
inline Wide CeilDiv(Wide n, Wide d) {
  const Wide q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

// n / d to the nearest whole number, a half going to the smaller one (d > 0):
// ceil(n / d - 1/2).
inline Wide NearestHalfDown(Wide n, Wide d) { return CeilDiv(2 * n - d, 2 * d); }

// One line in major/minor terms: step t in [0, length) is at major
// coordinate major0 + sign * t and minor coordinate
// minor0 + NearestHalfDown(dMinor * t, length).
struct Axes {
  bool xMajor = true;
  Wide major0 = 0;
  Wide minor0 = 0;
  Wide sign = 1;
  Wide length = 0;  // |delta| along the major axis; 0 paints nothing
  Wide dMinor = 0;
  Wide majorExtent = 0;
  Wide minorExtent = 0;

  Wide Major(Wide t) const { return major0 + sign * t; }
  Wide Minor(Wide t) const { return minor0 + NearestHalfDown(dMinor * t, length); }
  bool OnSurface(Wide major, Wide minor) const {
    return major >= 0 && major < majorExtent && minor >= 0 && minor < minorExtent;
  }
  bool Visible(Wide t) const { return t >= 0 && t < length && OnSurface(Major(t), Minor(t)); }
};

inline Wide Abs(Wide v) { return v < 0 ? -v : v; }
inline Wide Max(Wide a, Wide b) { return a > b ? a : b; }
inline Wide Min(Wide a, Wide b) { return a < b ? a : b; }

inline Axes AxesOf(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::int32_t width, std::int32_t height) {
  const Wide dx = Wide{x1} - x0;
  const Wide dy = Wide{y1} - y0;
  Axes a;
  a.xMajor = Abs(dx) >= Abs(dy);
  const Wide dMajor = a.xMajor ? dx : dy;
  a.dMinor = a.xMajor ? dy : dx;
  a.major0 = a.xMajor ? x0 : y0;
  a.minor0 = a.xMajor ? y0 : x0;
  a.sign = dMajor < 0 ? -1 : 1;
  a.length = Abs(dMajor);
  a.majorExtent = a.xMajor ? width : height;
  a.minorExtent = a.xMajor ? height : width;
  return a;
}

// The first and last visible step, from the bounds on each axis solved for t.
// The minor coordinate is monotone in t, so each bound cuts off one end.
struct StepRange {
  Wide first = 0;
  Wide last = -1;  // empty when last < first
};

inline StepRange VisibleSteps(const Axes& a) {
  StepRange r;
  if (a.length == 0 || a.majorExtent <= 0 || a.minorExtent <= 0) return r;
  const Wide m = a.length;
  // 0 <= major0 + sign * t <= majorExtent - 1
  r.first = Max(0, a.sign > 0 ? -a.major0 : a.major0 - (a.majorExtent - 1));
  r.last = Min(m - 1, a.sign > 0 ? a.majorExtent - 1 - a.major0 : a.major0);
  // The rounded offset q(t) = ceil((2 dMinor t - m) / 2m) must lie in
  // [qLow, qHigh]: q >= qLow  <=>  2 dMinor t > 2m qLow - m, and
  // q <= qHigh  <=>  2 dMinor t <= 2m qHigh + m.
  const Wide qLow = -a.minor0;
  const Wide qHigh = a.minorExtent - 1 - a.minor0;
  if (a.dMinor > 0) {
    r.first = Max(r.first, FloorDiv(2 * m * qLow - m, 2 * a.dMinor) + 1);
    r.last = Min(r.last, FloorDiv(2 * m * qHigh + m, 2 * a.dMinor));
  } else if (a.dMinor < 0) {
    const Wide d = -a.dMinor;
    r.first = Max(r.first, CeilDiv(-(2 * m * qHigh + m), 2 * d));
    r.last = Min(r.last, CeilDiv(m - 2 * m * qLow, 2 * d) - 1);
  } else if (qLow > 0 || qHigh < 0) {
    r.last = r.first - 1;
  }
  return r;
}

// Calls visit(x, y) for each pixel of the line from (x0, y0) to (x1, y1)
// that lies on a width x height surface. Traps if the solved range does not
// match the pixels themselves: a fault in this reference must not pass as
// one in the surface.
template <class Visit>
void ForEachVisiblePixel(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t width, std::int32_t height, Visit&& visit) {
  const Axes a = AxesOf(x0, y0, x1, y1, width, height);
  const StepRange r = VisibleSteps(a);
  if (r.first > r.last) return;
  // The range is as wide as it can be: the steps either side are not visible.
  if (a.Visible(r.first - 1) || a.Visible(r.last + 1)) __builtin_trap();
  for (Wide t = r.first; t <= r.last; ++t) {
    const Wide major = a.Major(t);
    const Wide minor = a.Minor(t);
    if (!a.OnSurface(major, minor)) __builtin_trap();
    const auto j = static_cast<std::int32_t>(major);
    const auto k = static_cast<std::int32_t>(minor);
    if (a.xMajor) {
      visit(j, k);
    } else {
      visit(k, j);
    }
  }
}

}  // namespace reference
