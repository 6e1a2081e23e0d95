// Clipping of cosmetic lines: from a line's end points and a rectangle, the
// first and last visible step and the error term at the first, found by
// division rather than by walking, so a line from far outside costs the same
// as a short one.
#include "platform/raster/line_raster.h"

#include <algorithm>

namespace {

// End points are full 32-bit values, so deltas need 33 bits and the products
// of a delta with a doubled delta up to 66; the clip arithmetic below is done
// once per line in 128 bits, which holds all of them with room to spare.
__extension__ typedef __int128 Wide;

// Quotients rounded down and up, for a positive divisor.
Wide FloorDiv(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

Wide CeilDiv(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n > 0) ++q;
  return q;
}

bool Contains(const PixelRect& rect, PixelPoint p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

// A pixel from its major and minor coordinates, which the callers have
// already confined to the clip rectangle.
PixelPoint FromAxes(bool xMajor, Wide major, Wide minor) {
  const auto x = static_cast<std::int32_t>(xMajor ? major : minor);
  const auto y = static_cast<std::int32_t>(xMajor ? minor : major);
  return PixelPoint{x, y};
}

}  // namespace

LineSpan ClipLine(PixelPoint from, PixelPoint to, const PixelRect& clip) {
  LineSpan span;
  if (clip.Empty()) return span;
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  if (dx == 0 && dy == 0) return span;

  // Work in major/minor terms so one derivation serves both orientations;
  // the tie rule (towards the smaller minor coordinate) is the same in both.
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t m0 = xMajor ? from.x : from.y;
  const std::int64_t n0 = xMajor ? from.y : from.x;
  const std::int64_t dm = xMajor ? dx : dy;
  const std::int64_t dn = xMajor ? dy : dx;
  const std::int64_t mLow = xMajor ? clip.left : clip.top;
  const std::int64_t mHigh = xMajor ? clip.right : clip.bottom;  // exclusive
  const std::int64_t nLow = xMajor ? clip.top : clip.left;
  const std::int64_t nHigh = xMajor ? clip.bottom : clip.right;  // exclusive

  const std::int32_t majorSign = dm > 0 ? 1 : -1;
  const std::int64_t steps = dm > 0 ? dm : -dm;  // in the whole line, >= |dn|
  span.xMajor = xMajor;
  span.majorSign = majorSign;
  span.minorSign = dn < 0 ? -1 : 1;
  span.errorStep = 2 * (dn < 0 ? -dn : dn);
  span.errorReset = 2 * steps;

  // Step t (0 <= t < a, a = steps) paints major coordinate m0 + majorSign * t
  // and minor coordinate n0 + q(t), where q(t) = R(dn t / a) and R rounds to
  // nearest with ties down: q(t) = ceil(N(t) / D), N(t) = 2 dn t - a, D = 2a.
  // The remainder q(t) D - N(t) lies in [0, D) and seeds the error term.

  if (Contains(clip, from) && Contains(clip, to)) {
    // Every pixel lies in the box the two ends span, so the whole line shows
    // and its ends need no division (the usual case, worth keeping cheap):
    // q(0) = 0 with remainder a, and q(a - 1) = R(dn - dn / a) = dn + R(-dn / a),
    // where |dn| <= a keeps that last rounding to -1, 0 or 1.
    const std::int64_t lastMinor = n0 + dn + (-2 * dn > steps ? 1 : (2 * dn >= steps ? -1 : 0));
    span.count = steps;
    span.first = from;
    span.last = FromAxes(xMajor, m0 + majorSign * (steps - 1), lastMinor);
    span.error = dn < 0 ? steps - 1 : steps;
    // The remainder at the last step, q D - N(a - 1), with q = lastMinor - n0:
    // the terms in dn a cancel, leaving D (q - dn) + 2 dn + a.
    const std::int64_t lastRemainder = 2 * steps * (lastMinor - n0 - dn) + 2 * dn + steps;
    span.lastError = dn < 0 ? 2 * steps - 1 - lastRemainder : lastRemainder;
    return span;
  }

  const Wide a = steps;

  // The steps whose major coordinate is inside.
  Wide low = 0;
  Wide high = a - 1;
  if (majorSign > 0) {
    low = std::max(low, Wide{mLow - m0});
    high = std::min(high, Wide{mHigh - 1 - m0});
  } else {
    low = std::max(low, Wide{m0 - (mHigh - 1)});
    high = std::min(high, Wide{m0 - mLow});
  }

  // Of those, the ones whose minor coordinate is inside. For an integer k,
  // ceil(v) <= k iff v <= k, and ceil(v) >= k iff v > k - 1; so q(t) lies in
  // [nLow - n0, nHigh - 1 - n0] iff lowBound < 2 dn t <= highBound.
  const Wide d = 2 * a;
  const Wide highBound = Wide{nHigh - 1 - n0} * d + a;
  const Wide lowBound = Wide{nLow - n0 - 1} * d + a;
  if (dn == 0) {
    if (!(lowBound < 0 && 0 <= highBound)) return span;
  } else if (dn > 0) {
    const Wide g = 2 * Wide{dn};
    low = std::max(low, FloorDiv(lowBound, g) + 1);
    high = std::min(high, FloorDiv(highBound, g));
  } else {
    // 2 dn t = -g t: the inequalities flip when divided through by -g.
    const Wide g = -2 * Wide{dn};
    low = std::max(low, CeilDiv(-highBound, g));
    high = std::min(high, CeilDiv(-lowBound, g) - 1);
  }
  if (low > high) return span;

  // q and its remainder at a step.
  const auto minorAt = [&](Wide t, Wide& remainder) {
    const Wide n = 2 * Wide{dn} * t - a;
    const Wide q = CeilDiv(n, d);
    remainder = q * d - n;
    return q;
  };
  Wide firstRemainder = 0;
  Wide lastRemainder = 0;
  const Wide firstMinor = n0 + minorAt(low, firstRemainder);
  const Wide lastMinor = n0 + minorAt(high, lastRemainder);

  span.count = static_cast<std::int64_t>(high - low + 1);
  span.first = FromAxes(xMajor, m0 + majorSign * low, firstMinor);
  span.last = FromAxes(xMajor, m0 + majorSign * high, lastMinor);
  // Each step raises N by 2 dn. Going up, the remainder falls by 2|dn| and q
  // steps up when it goes negative. Going down, the remainder rises and q
  // steps down when it reaches D; counting it from the top (D - 1 - r) turns
  // that into the same "falls below zero" test, so one loop serves both.
  span.error = static_cast<std::int64_t>(dn < 0 ? d - 1 - firstRemainder : firstRemainder);
  span.lastError = static_cast<std::int64_t>(dn < 0 ? d - 1 - lastRemainder : lastRemainder);
  return span;
}

LineSpan Reversed(const LineSpan& span) {
  if (span.count <= 0) return span;
  LineSpan reversed = span;
  reversed.first = span.last;
  reversed.last = span.first;
  reversed.majorSign = -span.majorSign;
  reversed.minorSign = -span.minorSign;
  reversed.error = span.errorReset - 1 - span.lastError;
  reversed.lastError = span.errorReset - 1 - span.error;
  return reversed;
}

LineSpan Downward(const LineSpan& span) {
  const std::int32_t ySign =
      span.xMajor ? (span.errorStep == 0 ? 1 : span.minorSign) : span.majorSign;
  return ySign < 0 ? Reversed(span) : span;
}
