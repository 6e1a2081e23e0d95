// The memoized trigonometry gives the literal extended-precision integers
// for every call a pass makes, on the first pass (recording) and on later
// ones (replaying), and the memo itself never hands back a result for other
// arguments than its own.
#include "figure/polar_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "figure/extended_math.h"
#include "figure/pass_shape.h"
#include "figure/sequence_memo.h"
#include "tests/unit/figure/pass_walk.h"

namespace {

using figure::AnchorSwing;
using figure::ExactAnchorSwing;
using figure::ExactPolarOffset;
using figure::PentagonCorners;
using figure::RoundToInt;

// The calls of one pass, with its sums stored as the x87 stores them.
PassArguments CallsOfAPass() {
  return WalkAPass([](long double x, long double y) { return static_cast<double>(x + y); });
}

TEST(PolarOffsetsTest, MemoizedEqualsLiteralForEveryCallOfAPass) {
  const PassArguments calls = CallsOfAPass();
  ASSERT_EQ(calls.polar.size(), kLinesPerPass);
  constexpr auto kCorners = static_cast<std::size_t>(figure::kPentagonCorners);
  for (int pass = 1; pass <= 3; ++pass) {
    // A pentagon's corners are the pass's calls from its first one on.
    for (std::size_t first = 0; first < calls.polar.size(); first += kCorners) {
      const figure::PentagonOffsets corners =
          PentagonCorners(calls.polar[first].radius, calls.polar[first].angle);
      for (std::size_t k = 0; k < kCorners; ++k) {
        const PolarCall& c = calls.polar[first + k];
        ASSERT_EQ(corners[k], ExactPolarOffset(c.radius, c.angle))
            << "pass " << pass << " call " << first + k << " radius " << c.radius << " angle "
            << c.angle;
      }
    }
    // The swing is only ever added to the centre and rounded.
    for (std::size_t i = 0; i < calls.figureAngles.size(); ++i) {
      const figure::Swing swing = AnchorSwing(calls.figureAngles[i]);
      const figure::Swing exact = ExactAnchorSwing(calls.figureAngles[i]);
      for (const std::int32_t centre : {0, 240, 540, 1080, 123457}) {
        ASSERT_EQ(RoundToInt(swing.x + centre), RoundToInt(exact.x + centre))
            << "pass " << pass << " step " << i + 1 << " centre " << centre;
        ASSERT_EQ(RoundToInt(swing.y + centre), RoundToInt(exact.y + centre))
            << "pass " << pass << " step " << i + 1 << " centre " << centre;
      }
    }
  }
}

TEST(PolarOffsetsTest, ArgumentsOutsideThePassAreExactToo) {
  struct Case {
    double radius;
    double angle;
  };
  const Case cases[] = {{2.5, 0},   {3.5, 0}, {0.1, 45}, {40000, 30},
                        {-450, 72}, {1e9, 1}, {450, 1e6}};
  for (const Case& c : cases) {
    const figure::PentagonOffsets corners = PentagonCorners(c.radius, c.angle);
    for (int k = 0; k < figure::kPentagonCorners; ++k) {
      const double angle = k == 0 ? c.angle : figure::StoredSum(c.angle, 72 * k);
      EXPECT_EQ(corners[static_cast<std::size_t>(k)], ExactPolarOffset(c.radius, angle))
          << "radius " << c.radius << " angle " << c.angle << " corner " << k;
    }
  }
  EXPECT_EQ(PentagonCorners(2.5, 0)[0], (figure::Offset{2, 0}));
  EXPECT_EQ(PentagonCorners(450, 0)[1], (figure::Offset{139, 428}));
}

TEST(PolarOffsetsTest, QuickEqualsLiteralWhereRoundingIsCloseAndEverywhereElse) {
  struct Case {
    double radius;
    double angle;
  };
  // Offsets at or next to a half-integer, where the double-precision values
  // land on the other side of it; huge and non-finite arguments.
  const Case close[] = {{1, 60},    {3, 60},   {5, 120}, {1, 30},       {7, 300},  {0.5, 0},
                        {2.5, 360}, {-1.5, 0}, {1, 240}, {9, 150},      {450, 60}, {1e-300, 1},
                        {1e12, 1},  {3, 1e18}, {0, 0},   {INFINITY, 1}, {1, NAN}};
  for (const Case& c : close) {
    EXPECT_EQ(figure::QuickPolarOffset(c.radius, c.angle), ExactPolarOffset(c.radius, c.angle))
        << "radius " << c.radius << " angle " << c.angle;
  }
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> radius(-2000, 2000);
  std::uniform_real_distribution<double> angle(-5000, 5000);
  std::uniform_int_distribution<int> whole(-4000, 4000);
  for (int i = 0; i < 200000; ++i) {
    // Half-integer radii and whole-degree angles make ties far likelier.
    const double r = i % 2 == 0 ? radius(rng) : whole(rng) / 2.0;
    const double a = i % 3 == 0 ? angle(rng) : static_cast<double>(whole(rng));
    ASSERT_EQ(figure::QuickPolarOffset(r, a), ExactPolarOffset(r, a))
        << "radius " << r << " angle " << a;
  }
}

struct Key {
  int value;
  friend bool operator==(const Key&, const Key&) = default;
};

TEST(SequenceMemoTest, ReplaysAKnownSequenceAndComputesEverythingElse) {
  figure::SequenceMemo<Key, int, 4> memo;
  int computed = 0;
  auto square = [&computed](const Key& key) {
    ++computed;
    return key.value * key.value;
  };
  struct Call {
    int key;
    int computedAfter;  // how many computations so far
  };
  const Call calls[] = {
      {1, 1}, {2, 2}, {3, 3},  // recorded
      {1, 3}, {2, 3}, {3, 3},  // replayed from the start
      {1, 3}, {5, 4},          // leaves the sequence: computed
      {2, 5},                  // not the start: computed
      {1, 5}, {2, 5}, {3, 5},  // the start comes round again
      {9, 6}, {8, 7}, {7, 8},  // recording ends at the capacity (4)
  };
  for (const Call& call : calls) {
    EXPECT_EQ(memo.Get(Key{call.key}, square), call.key * call.key) << call.key;
    EXPECT_EQ(computed, call.computedAfter) << call.key;
  }
  EXPECT_LE(memo.Size(), 4u);
}

}  // namespace
