// The double-precision path decides every rounding of a pass: for each
// distinct argument (every ring's corners and spokes, every figure angle of
// the anchor) its values lie within their bounds of the x87's extended
// values, and farther than twice their bounds from where rounding turns,
// so that the integers are the x87's here and on any machine whose double
// sines are within an ulp of these. No pixel of the figure is left to the
// last bits of an extended sine.
#include "figure/double_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "figure/extended_math.h"
#include "figure/polar_offsets.h"
#include "tests/unit/figure/pass_walk.h"

#if FIGURE_HAS_X87

namespace {

using figure::BoundedValue;
using figure::DecidedRound;

// The other machine's double sines may differ from these by an ulp, which
// moves a value by a thousandth of its bound at most: a value decided by
// twice its bound here is decided there too, on the same side.
constexpr double kHeadroom = 2;

std::string Exactly(double value) {
  std::ostringstream text;
  text << std::setprecision(17) << value;
  return text.str();
}

PassArguments OnePass() {
  return WalkAPass([](long double x, long double y) { return figure::StoredSum(x, y); });
}

// What is wrong with `v` standing for the extended value `exact`, or empty.
std::string Check(BoundedValue v, long double exact, long double centre = 0) {
  const long double distance = std::fabs(static_cast<long double>(v.value) - exact);
  if (!(distance <= v.bound)) return "lies outside its bound of the extended value";
  const double turn = std::fabs(v.value - std::floor(v.value) - 0.5);
  if (!(turn > kHeadroom * v.bound)) return "lies within twice its bound of a rounding turn";
  const std::optional<std::int32_t> decided = DecidedRound(v);
  if (!decided) return "is not decided";
  if (*decided + centre != figure::RoundToInt(exact + centre)) return "rounds otherwise";
  return "";
}

TEST(DoublePathTest, DecidesEveryOffsetOfAPass) {
  const PassArguments pass = OnePass();
  std::set<std::pair<double, double>> distinct;
  for (const PolarCall& call : pass.polar) distinct.insert({call.radius, call.angle});
  std::vector<std::string> undecided;
  for (const auto& [radius, angle] : distinct) {
    const figure::BoundedPair values = figure::DoublePolarValues(radius, angle);
    const long double theta = figure::kTwoPi * static_cast<long double>(angle) / 360;
    const long double r = radius;
    const figure::Offset exact = figure::ExactPolarOffset(radius, angle);
    for (const auto& [v, extended, integer, name] :
         {std::tuple{values.x, r * std::cos(theta), exact.dx, "dx"},
          std::tuple{values.y, r * std::sin(theta), exact.dy, "dy"}}) {
      std::string problem = Check(v, extended);
      if (problem.empty() && *DecidedRound(v) != integer) problem = "differs from the exact offset";
      if (!problem.empty()) {
        undecided.push_back(std::string(name) + " of radius " + Exactly(radius) + ", angle " +
                            Exactly(angle) + " " + problem);
      }
    }
  }
  EXPECT_GT(distinct.size(), 800000u);
  EXPECT_TRUE(undecided.empty()) << undecided.size()
                                 << " undecided, the first: " << undecided.front();
}

TEST(DoublePathTest, DecidesEveryAnchorOfAPassForAnyCentre) {
  const PassArguments pass = OnePass();
  const std::set<double> angles(pass.figureAngles.begin(), pass.figureAngles.end());
  ASSERT_EQ(angles.size(), 28801u);
  // Centres of windows from 1 pixel to the largest 32-bit size, and negative ones.
  constexpr long double kCentres[] = {0, 1, 240, 540, 12345, 0x1p30L - 1, -0x1p30L};
  std::vector<std::string> undecided;
  for (const double a : angles) {
    const figure::BoundedPair values = figure::DoubleSwingValues(a);
    const figure::Swing exact = figure::ExactAnchorSwing(a);
    for (const long double centre : kCentres) {
      for (const auto& [v, extended, name] :
           {std::tuple{values.x, exact.x, "x"}, std::tuple{values.y, exact.y, "y"}}) {
        const std::string problem = Check(v, extended, centre);
        if (!problem.empty()) {
          undecided.push_back(std::string(name) + " of figure angle " + Exactly(a) + " about " +
                              Exactly(static_cast<double>(centre)) + " " + problem);
        }
      }
    }
  }
  EXPECT_TRUE(undecided.empty()) << undecided.size()
                                 << " undecided, the first: " << undecided.front();
}

struct RoundCase {
  const char* name;
  BoundedValue value;
  std::optional<std::int32_t> decided;
};

void PrintTo(const RoundCase& c, std::ostream* out) {
  *out << c.name << std::hexfloat << " (" << c.value.value << " within " << c.value.bound << ")";
}

const RoundCase kRoundCases[] = {
    {"Integer", {3, 0}, 3},
    {"BelowHalf", {2.25, 0.1}, 2},
    {"AboveHalf", {2.75, 0.1}, 3},
    {"ExactHalf", {2.5, 0}, std::nullopt},
    {"BoundReachesHalf", {2.25, 0.25}, std::nullopt},
    {"BoundJustShortOfHalf", {2.25, 0.25 - 0x1p-40}, 2},
    {"NegativeBelowHalf", {-2.75, 0.1}, -3},
    {"NegativeAboveHalf", {-2.25, 0.1}, -2},
    {"NegativeHalf", {-0.5, 0x1p-30}, std::nullopt},
    {"LargeButInside", {0x1p30 - 1.25, 0.01}, 0x40000000 - 1},
    {"OutsideTwoToThe30", {0x1p30, 0.01}, std::nullopt},
    {"NotANumber", {NAN, 0.01}, std::nullopt},
    {"NoBound", {2.25, NAN}, std::nullopt},
    {"Infinite", {-INFINITY, 0}, std::nullopt},
};

class DecidedRoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecidedRoundTest, RoundsOnlyWhatItsBoundDecides) {
  EXPECT_EQ(DecidedRound(GetParam().value), GetParam().decided);
}

INSTANTIATE_TEST_SUITE_P(Values, DecidedRoundTest, ::testing::ValuesIn(kRoundCases),
                         [](const ::testing::TestParamInfo<RoundCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

#else

TEST(DoublePathTest, ChecksAgainstTheX87) { GTEST_SKIP() << "tested on x86-64 only"; }

#endif
