// Tests of damage kept in bands of rows: which rectangles a set of painted
// boxes comes out as, that taking the damage empties it, and that a drawing
// surface's bands hold every pixel it changed, for lines drawn one by one
// and for passes painted from what earlier passes learned.
#include "platform/raster/band_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/drawing_surface.h"
#include "tests/unit/raster/random_line.h"
#include "tests/unit/raster/raster_printing.h"

namespace {

struct BandCase {
  std::string name;
  std::int32_t height;
  std::vector<PixelRect> added;
  std::vector<PixelRect> bands;  // as taken, top to bottom
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

// Takes `damage` into a vector that holds something beforehand, expecting
// `want`; then again, expecting nothing.
template <class Damage>
void ExpectTakenOnce(Damage& damage, const std::vector<PixelRect>& want) {
  std::vector<PixelRect> taken{{1, 2, 3, 4}};  // emptied first
  damage.Take(taken);
  EXPECT_EQ(taken, want);
  damage.Take(taken);
  EXPECT_TRUE(taken.empty()) << "damage is taken only once";
}

class BandDamageTest : public testing::TestWithParam<BandCase> {};

TEST_P(BandDamageTest, TakesOneRectangleForEachBandPaintedIn) {
  const BandCase& c = GetParam();
  BandDamage damage;
  damage.SetHeight(c.height);
  PixelRect box;
  for (const PixelRect& rect : c.added) {
    damage.Add(rect);
    box = Union(box, rect);
  }
  EXPECT_EQ(damage.Box(), box);
  ExpectTakenOnce(damage, c.bands);
  EXPECT_TRUE(damage.Box().Empty());
}

constexpr std::int32_t kRows = BandDamage::kBandRows;

INSTANTIATE_TEST_SUITE_P(
    Boxes, BandDamageTest,
    testing::Values(
        BandCase{"nothing", 100, {}, {}}, BandCase{"an_empty_box", 100, {{5, 5, 5, 9}}, {}},
        BandCase{"one_pixel", 100, {{7, 3, 8, 4}}, {{7, 3, 8, 4}}},
        BandCase{
            "two_boxes_in_one_band", 100, {{10, 2, 20, 4}, {30, 9, 31, 12}}, {{10, 2, 31, 12}}},
        BandCase{
            "a_box_across_three_bands",
            100,
            {{4, kRows - 1, 9, 2 * kRows + 1}},
            {{4, kRows - 1, 9, kRows}, {4, kRows, 9, 2 * kRows}, {4, 2 * kRows, 9, 2 * kRows + 1}}},
        BandCase{"bands_keep_their_own_columns",
                 3 * kRows,
                 {{0, 0, 5, 1}, {50, 2 * kRows, 60, 2 * kRows + 3}},
                 {{0, 0, 5, 1}, {50, 2 * kRows, 60, 2 * kRows + 3}}},
        BandCase{"the_last_band_partial",
                 kRows + 3,
                 {{1, kRows + 2, 2, kRows + 3}},
                 {{1, kRows + 2, 2, kRows + 3}}}),
    [](const testing::TestParamInfo<BandCase>& param) { return param.param.name; });

TEST(BandDamage, TakingTheBoxClearsTheBands) {
  BandDamage damage;
  damage.SetHeight(200);
  damage.Add({0, 0, 100, 200});
  EXPECT_EQ(damage.TakeBox(), (PixelRect{0, 0, 100, 200}));
  damage.Add({40, 150, 41, 151});
  std::vector<PixelRect> bands;
  damage.Take(bands);
  EXPECT_EQ(bands, (std::vector<PixelRect>{{40, 150, 41, 151}}));
}

// A replayed frame's boxes are kept as they are, beside the bands, with
// nothing between two of them in one band taken as damaged; the box holds
// them, and taking the damage in either way clears them.
TEST(BandDamage, ExactBoxesAreTakenAsTheyAreAfterTheBands) {
  BandDamage damage;
  damage.SetHeight(200);
  damage.Add({10, 5, 20, 6});
  damage.AddExact({0, 40, 16, 56});
  damage.AddExact({160, 40, 176, 50});
  damage.AddExact({5, 5, 5, 9});  // empty
  EXPECT_EQ(damage.Box(), (PixelRect{0, 5, 176, 56}));
  std::vector<PixelRect> rects;
  damage.Bands(rects);
  EXPECT_EQ(rects, (std::vector<PixelRect>{{10, 5, 20, 6}}));
  damage.Take(rects);
  EXPECT_EQ(rects, (std::vector<PixelRect>{{10, 5, 20, 6}, {0, 40, 16, 56}, {160, 40, 176, 50}}));
  damage.Take(rects);
  EXPECT_TRUE(rects.empty());
  damage.AddExact({0, 40, 16, 56});
  EXPECT_EQ(damage.TakeBox(), (PixelRect{0, 40, 16, 56}));
  damage.Take(rects);
  EXPECT_TRUE(rects.empty());
}

TEST(BandDamage, ANewHeightStartsWithNoDamage) {
  BandDamage damage;
  damage.SetHeight(64);
  damage.Add({0, 0, 10, 64});
  damage.AddExact({0, 0, 10, 10});
  damage.SetHeight(10);
  EXPECT_TRUE(damage.Box().Empty());
  std::vector<PixelRect> bands;
  damage.Take(bands);
  EXPECT_TRUE(bands.empty());
}

// Whether every pixel that differs between `before` and `after` lies in one
// of `bands`, and the bands lie within the surface.
::testing::AssertionResult BandsHoldEveryChange(const std::vector<std::uint32_t>& before,
                                                const std::uint32_t* after, std::int32_t width,
                                                std::int32_t height,
                                                const std::vector<PixelRect>& bands) {
  for (const PixelRect& band : bands) {
    if (band.left < 0 || band.top < 0 || band.right > width || band.bottom > height) {
      return ::testing::AssertionFailure() << "a band outside the surface";
    }
  }
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x);
      if (before[at] == after[at]) continue;
      bool held = false;
      for (const PixelRect& band : bands) {
        held = held || (x >= band.left && x < band.right && y >= band.top && y < band.bottom);
      }
      if (!held) return ::testing::AssertionFailure() << "(" << x << "," << y << ") changed";
    }
  }
  return ::testing::AssertionSuccess();
}

// A surface's rectangles (bands, and a replayed frame's boxes of tiles),
// taken after each batch of lines, hold every pixel the batch changed,
// whether the lines were drawn as they came or the pass was painted from
// what the passes before learned; and they span the same box as the damage
// taken whole.
TEST(DrawingSurfaceBands, HoldEveryPixelChanged) {
  constexpr std::int32_t kWidth = 97;
  constexpr std::int32_t kHeight = 150;
  constexpr std::size_t kLinesAtATime = 3;
  LineMaker maker(4242);
  std::vector<std::pair<PixelPoint, PixelPoint>> lines;
  // End points near the surface, some outside it, as a pass's are: a pass
  // is replayed only when they fit 16 bits.
  const auto point = [&maker] {
    return PixelPoint{maker.Uniform(-20, kWidth + 20), maker.Uniform(-20, kHeight + 20)};
  };
  for (int i = 0; i < 600; ++i) lines.emplace_back(point(), point());
  // Repeats, as the figure draws most of its lines again.
  for (int i = 0; i < 600; ++i)
    lines.push_back(lines[static_cast<std::size_t>(maker.Uniform(0, 599))]);

  DrawingSurface surface(kWidth, kHeight);
  DrawingSurface boxed(kWidth, kHeight);
  std::vector<PixelRect> bands;
  int painted = 0;
  // Recorded and learned in two passes, replayed.
  for (int pass = 0; pass < 3; ++pass) {
    surface.BeginPass();
    // A few lines at a time, so that the bands are narrow and a band that
    // misses a pixel is seen.
    for (std::size_t start = 0; start < lines.size(); start += kLinesAtATime) {
      std::vector<std::uint32_t> before(surface.Pixels(), surface.Pixels() + kWidth * kHeight);
      for (std::size_t i = start; i < start + kLinesAtATime; ++i) {
        const auto colour = static_cast<PenValue>(0x10203 * (pass + 1) + static_cast<PenValue>(i));
        surface.DrawLine(lines[i].first, lines[i].second, colour);
        boxed.DrawLine(lines[i].first, lines[i].second, colour);
      }
      surface.TakeDamageRects(bands);
      const PixelRect box = boxed.TakeDamage();
      ASSERT_TRUE(BandsHoldEveryChange(before, surface.Pixels(), kWidth, kHeight, bands))
          << "pass " << pass << ", lines from " << start;
      PixelRect spanned;
      for (const PixelRect& band : bands) spanned = Union(spanned, band);
      ASSERT_EQ(spanned, box) << "pass " << pass << ", lines from " << start;
      painted += bands.empty() ? 0 : 1;
    }
    surface.EndPass();
  }
  EXPECT_GT(painted, 0);
  EXPECT_EQ(surface.ReplayCounts()->framesLearned, 0u);
  EXPECT_GT(surface.ReplayCounts()->framesReplayed, 0u)
      << "the third pass is painted from what was learned";
}

}  // namespace
