// The x87's stored sum carried out in the quad format (figure/quad_sum.h),
// run here in GCC's __float128 against the x87 itself: over every sum a
// pass stores, over sums built to sit on or next to the halfway points of
// both roundings, and over random sums that crowd those points.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>

#include "figure/extended_math.h"
#include "figure/quad_sum.h"
#include "tests/unit/figure/pass_walk.h"

#if FIGURE_HAS_X87 && defined(__SIZEOF_FLOAT128__)

namespace {

double Portable(long double x, long double y) { return figure::SumStoredAsX87<__float128>(x, y); }

double Native(long double x, long double y) { return static_cast<double>(x + y); }

// Equal to the bit: +0 and -0 differ, and a NaN equals itself.
::testing::AssertionResult SameDouble(double portable, double native) {
  if (std::bit_cast<std::uint64_t>(portable) == std::bit_cast<std::uint64_t>(native)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << "portable " << portable << ", x87 " << native;
}

TEST(StoredSumTest, EverySumOfAPassAsTheX87StoresIt) {
  std::size_t sums = 0;
  std::size_t differing = 0;
  WalkAPass([&](long double x, long double y) {
    const double native = Native(x, y);
    ++sums;
    if (!SameDouble(Portable(x, y), native)) {
      if (++differing <= 10) ADD_FAILURE() << std::hexfloat << x << " + " << y;
    }
    return native;
  });
  EXPECT_EQ(sums, 30000u * 31);
  EXPECT_EQ(differing, 0u);
}

struct SumCase {
  const char* name;
  long double x;
  long double y;
  // The x87's result where the case is built to give a known one.
  std::optional<double> stored;
};

void PrintTo(const SumCase& c, std::ostream* out) {
  *out << c.name << std::hexfloat << " (" << c.x << " + " << c.y << ")";
}

// Around 1, the x87 keeps bits down to 2^-63 and a double down to 2^-52. M
// is a double's halfway point whose lower neighbour is odd, so that a sum
// landing on it rounds up to even.
constexpr long double kHalfUlp = 0x1p-53L;
constexpr long double kM = 0x1.00000000000018p+0L;  // 1 + 2^-52 + 2^-53

const SumCase kHardSums[] = {
    {"ExactDoubleTieToEvenDown", 1, kHalfUlp, 1.0},
    {"ExactDoubleTieToEvenUp", 1 + 0x1p-52L, kHalfUlp, 1 + 0x1p-51},
    {"X87TieToEvenDown", 1, 0x1p-64L, 1.0},
    {"X87TieToEvenUp", 1 + 0x1p-63L, 0x1p-64L, 1.0},
    // Rounded once, these would be 1 + 2^-52: the first rounding makes the
    // double's halfway point, the second rounds that to even.
    {"DoubleRoundingClassic", 1, kHalfUlp + 0x1p-64L, 1.0},
    {"DoubleRoundingFromAbove", 1 + kHalfUlp + 0x1p-63L, -0x1p-64L, 1.0},
    // The exact sums need more bits than the quad format has, and the quad
    // sum sits on the x87's halfway point: the bits it lost decide.
    {"BeyondQuadJustAboveX87Tie", 1 + kHalfUlp, 0x1p-64L + 0x1p-127L, 1 + 0x1p-52},
    {"BeyondQuadJustBelowX87Tie", kM - 0x1p-63L, 0x1p-64L - 0x1p-127L, 1 + 0x1p-52},
    {"BeyondQuadNegative", -(1 + kHalfUlp), -(0x1p-64L + 0x1p-127L), -(1 + 0x1p-52)},
    {"LandsOnOddNeighboursHalfway", kM - 0x1p-63L, 0x1p-64L, 1 + 0x1p-51},
    {"NegativeX87Tie", -1, -0x1p-64L, -1.0},
    {"CancelsToPlusZero", 0.05L, -0.05L, 0.0},
    {"NegativeZeros", -0.0L, -0.0L, -0.0},
    {"FarApart", 0x1p60L, 0x1p-60L, 0x1p60},
    {"TinyPlusStep", 0x1p-1000L, 0.05L, std::nullopt},
    {"CarryIntoExponent", 2 - 0x1p-63L, 0x1p-64L, 2.0},
    {"HalfwayPastLargestDouble", DBL_MAX, 0x1p970L, INFINITY},
    {"BelowLargestDoublesHalfway", DBL_MAX, 0x1p970L - 0x1p960L, DBL_MAX},
    {"DoubleRoundingOverflows", DBL_MAX, 0x1p970L - 0x1p906L, INFINITY},
    {"ExtendedOverflow", 0x1p16383L, 0x1p16383L, INFINITY},
    {"DoubleSubnormalHalfway", 0x1p-1075L, 0x1p-1130L, 0x1p-1074},
    {"ExtendedSubnormals", 0x1p-16440L, 0x1p-16444L, 0.0},
    {"Infinity", INFINITY, 1, INFINITY},
    // The figure angle's last steps before it wraps, and sums with a ring's
    // offset and a corner's on the way.
    {"StepFromBelow1440", 1440 - 0x1p-42L, 0.05L, std::nullopt},
    {"StepFrom1439_95", static_cast<double>(1439.95L), 0.05L, std::nullopt},
    {"StepFrom1440", 1440, 0.05L, std::nullopt},
    {"StepFromAbove1440", 1440 + 0x1p-42L, 0.05L, std::nullopt},
    {"StepBackTo1440", 1440 + 0x1p-42L, -0x1p-42L, 1440.0},
    {"RingFromBelow1440", 1440 - 0x1p-42L, 160, std::nullopt},
    {"CornerFromBelow1600", 1600 - 0x1p-42L, 360, std::nullopt},
};

class HardSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(HardSumTest, PortableFormStoresWhatTheX87Stores) {
  const SumCase& c = GetParam();
  const double native = Native(c.x, c.y);
  if (c.stored) {
    EXPECT_TRUE(SameDouble(native, *c.stored)) << "the case is not what it says";
  }
  EXPECT_TRUE(SameDouble(Portable(c.x, c.y), native));
  EXPECT_TRUE(SameDouble(Portable(c.y, c.x), native)) << "in the other order";
}

INSTANTIATE_TEST_SUITE_P(Sums, HardSumTest, ::testing::ValuesIn(kHardSums),
                         [](const ::testing::TestParamInfo<SumCase>& param) {
                           return std::string(param.param.name);
                         });

// Random 64-bit significands, the second's exponent below the first's by
// 0 to 140 (so that every position of its bits against both halfway points
// and beyond the quad format's reach comes up), either sign, and last bits
// drawn mostly as all ones, all zeros or a double's halfway point, or as a
// power of two with a bit 63 places below it: halfway sums come up often.
TEST(StoredSumTest, RandomSumsNearHalfwayPoints) {
  std::mt19937_64 rng(16);
  const auto significand = [&] {
    std::uint64_t bits = rng() | (std::uint64_t{1} << 63);
    switch (rng() % 5) {
      case 0:
        return bits & ~std::uint64_t{0xfff};  // trailing zeros
      case 1:
        return bits | 0xfff;  // trailing ones
      case 2:
        return (bits & ~std::uint64_t{0x7ff}) | 0x400;  // a double's halfway point
      case 3:
        return (std::uint64_t{1} << 63) | 1;  // a tie with a bit far below
      default:
        return bits;
    }
  };
  for (int i = 0; i < 300000; ++i) {
    const int gap = static_cast<int>(rng() % 141);
    const int exponent = static_cast<int>(rng() % 40) - 20;
    long double x = std::ldexp(static_cast<long double>(significand()), exponent - 63);
    long double y = std::ldexp(static_cast<long double>(significand()), exponent - gap - 63);
    if (rng() % 2) x = -x;
    if (rng() % 2) y = -y;
    ASSERT_TRUE(SameDouble(Portable(x, y), Native(x, y)))
        << std::hexfloat << x << " + " << y << " (case " << i << ")";
  }
}

}  // namespace

#else

TEST(StoredSumTest, NeedsTheX87AndFloat128) { GTEST_SKIP() << "tested on x86-64 only"; }

#endif
