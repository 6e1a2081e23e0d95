// The figure's trigonometry: literal, quick (double precision where the
// rounding is not in doubt) and memoized. A pass draws 150,000 pentagons,
// 900,000 polar offsets, with 28,801 distinct figure angles before its
// angle wraps; the memos hold one pass's sequence of pentagons and of
// swings (static storage, touched only as far as they are used).
#include "figure/polar_offsets.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "figure/double_path.h"
#include "figure/extended_math.h"
#include "figure/pass_shape.h"
#include "figure/sequence_memo.h"

namespace figure {

namespace {

// The polar angle in radians, as every evaluation of the offsets has it.
long double Theta(double angle) { return kTwoPi * static_cast<long double>(angle) / 360; }

}  // namespace

Offset ExactPolarOffset(double radius, double angle) {
  const long double theta = Theta(angle);
  const long double r = radius;
  return {RoundToInt(r * std::cos(theta)), RoundToInt(r * std::sin(theta))};
}

Offset QuickPolarOffset(double radius, double angle) {
  // Double sines are much quicker than extended ones, and all
  // SSE arithmetic: the extended path is taken only where a value lies
  // within its bound of a rounding turn, or is huge, or is not a number.
  const BoundedPair values = DoublePolarValues(radius, angle);
  const std::optional<std::int32_t> dx = DecidedRound(values.x);
  const std::optional<std::int32_t> dy = DecidedRound(values.y);
  if (dx && dy) return {*dx, *dy};
  return ExactPolarOffset(radius, angle);
}

Swing ExactAnchorSwing(double a) {
  constexpr long double kAmplitude = 250;
  return {kAmplitude * std::cos(kTwoPi * static_cast<long double>(a) / 360),
          kAmplitude * std::sin(kTwoPi * static_cast<long double>(a) / 180)};
}

Swing QuickAnchorSwing(double a) {
  const BoundedPair values = DoubleSwingValues(a);
  if (DecidedRound(values.x) && DecidedRound(values.y)) return {values.x.value, values.y.value};
  return ExactAnchorSwing(a);
}

namespace {

// One pentagon for every ring of every step of a pass, one swing for every
// step.
constexpr auto kPentagonsPerPass = static_cast<std::size_t>(kStepsPerPass) * kRingsPerStep;
constexpr auto kSwingsPerPass = static_cast<std::size_t>(kStepsPerPass);

// 12 bytes, compared bit for bit, so that an entry with its six 4-byte
// offsets takes 36 bytes. The radius is kept as a float only when that is
// exact.
struct [[gnu::packed]] PolarKey {
  double angle;
  float radius;
  friend bool operator==(const PolarKey& a, const PolarKey& b) {
    return std::memcmp(&a, &b, sizeof(PolarKey)) == 0;
  }
};

struct ShortOffset {
  std::int16_t dx;
  std::int16_t dy;
};

struct AngleKey {
  double a;
  friend bool operator==(const AngleKey& x, const AngleKey& y) {
    return std::memcmp(&x.a, &y.a, sizeof(double)) == 0;
  }
};

using ShortCorners = std::array<ShortOffset, kPentagonCorners>;

SequenceMemo<PolarKey, ShortCorners, kPentagonsPerPass> pentagonMemo;
SequenceMemo<AngleKey, Swing, kSwingsPerPass> swingMemo;
bool memoInUse = true;

bool FitsTheMemo(double radius) {
  // A radius that a float holds exactly and whose offsets fit 16 bits.
  return std::fabs(radius) <= std::numeric_limits<std::int16_t>::max() &&
         static_cast<double>(static_cast<float>(radius)) == radius;
}

}  // namespace

PentagonOffsets PentagonCorners(double radius, double angle) {
  const auto corners = [](double r, double first) {
    PentagonOffsets offsets;
    offsets[0] = QuickPolarOffset(r, first);
    for (int k = 1; k < kPentagonCorners; ++k) {
      offsets[static_cast<std::size_t>(k)] = QuickPolarOffset(r, StoredSum(first, 72 * k));
    }
    return offsets;
  };
  if (!memoInUse || !FitsTheMemo(radius)) return corners(radius, angle);
  const ShortCorners stored =
      pentagonMemo.Get(PolarKey{angle, static_cast<float>(radius)}, [&](const PolarKey& key) {
        const PentagonOffsets exact = corners(key.radius, key.angle);
        ShortCorners shortened;
        for (std::size_t k = 0; k < shortened.size(); ++k) {
          shortened[k] = {static_cast<std::int16_t>(exact[k].dx),
                          static_cast<std::int16_t>(exact[k].dy)};
        }
        return shortened;
      });
  PentagonOffsets offsets;
  for (std::size_t k = 0; k < offsets.size(); ++k) offsets[k] = {stored[k].dx, stored[k].dy};
  return offsets;
}

Swing AnchorSwing(double a) {
  if (!memoInUse) return QuickAnchorSwing(a);
  return swingMemo.Get(AngleKey{a}, [](const AngleKey& key) { return QuickAnchorSwing(key.a); });
}
void UseTrigonometryMemo(bool use) { memoInUse = use; }

}  // namespace figure
