// Tests of damage kept in bands of rows: which rectangles a set of painted
// boxes comes out as, how learned rectangles are taken, which runs of cells
// a frame's painted pixels come out as, that taking the damage empties it,
// and that a drawing surface's bands hold every pixel it changed, for lines
// drawn one by one and for passes painted from what an earlier pass learned.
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
  std::vector<TRect> added;
  std::vector<TRect> bands;  // as taken, top to bottom
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

// Takes `damage` into a vector that holds something beforehand, expecting
// `want`; then again, expecting nothing.
template <class Damage>
void ExpectTakenOnce(Damage& damage, const std::vector<TRect>& want) {
  std::vector<TRect> taken{{1, 2, 3, 4}};  // emptied first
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
  TRect box;
  for (const TRect& rect : c.added) {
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
        BandCase{"nothing", 100, {}, {}},
        BandCase{"an_empty_box", 100, {{5, 5, 5, 9}}, {}},
        BandCase{"one_pixel", 100, {{7, 3, 8, 4}}, {{7, 3, 8, 4}}},
        BandCase{"two_boxes_in_one_band", 100, {{10, 2, 20, 4}, {30, 9, 31, 12}},
                 {{10, 2, 31, 12}}},
        BandCase{"a_box_across_three_bands",
                 100,
                 {{4, kRows - 1, 9, 2 * kRows + 1}},
                 {{4, kRows - 1, 9, kRows}, {4, kRows, 9, 2 * kRows}, {4, 2 * kRows, 9, 2 * kRows + 1}}},
        BandCase{"bands_keep_their_own_columns",
                 3 * kRows,
                 {{0, 0, 5, 1}, {50, 2 * kRows, 60, 2 * kRows + 3}},
                 {{0, 0, 5, 1}, {50, 2 * kRows, 60, 2 * kRows + 3}}},
        BandCase{"the_last_band_partial", kRows + 3, {{1, kRows + 2, 2, kRows + 3}},
                 {{1, kRows + 2, 2, kRows + 3}}}),
    [](const testing::TestParamInfo<BandCase>& param) { return param.param.name; });

TEST(BandDamage, TakingTheBoxClearsTheBands) {
  BandDamage damage;
  damage.SetHeight(200);
  damage.Add({0, 0, 100, 200});
  EXPECT_EQ(damage.TakeBox(), (TRect{0, 0, 100, 200}));
  damage.Add({40, 150, 41, 151});
  std::vector<TRect> bands;
  damage.Take(bands);
  EXPECT_EQ(bands, (std::vector<TRect>{{40, 150, 41, 151}}));
}

TEST(BandDamage, ANewHeightStartsWithNoDamage) {
  // Damage added as boxes, and learned rectangles held apart.
  for (const bool learned : {false, true}) {
    BandDamage damage;
    damage.SetHeight(64);
    if (learned) {
      damage.AddLearned({{0, 0, 10, 32}, {20, 32, 30, 64}});
    } else {
      damage.Add({0, 0, 10, 64});
    }
    damage.SetHeight(10);
    EXPECT_TRUE(damage.Box().Empty()) << "learned " << learned;
    std::vector<TRect> bands;
    damage.Take(bands);
    EXPECT_TRUE(bands.empty()) << "learned " << learned;
  }
}

// Learned rectangles are taken back as added while nothing else comes;
// with other damage, before or after them, they become band damage.
TEST(BandDamage, LearnedRectanglesAreTakenAsAddedUnlessOtherDamageComes) {
  const std::vector<TRect> learned{{0, 0, 10, 3}, {40, 1, 50, 2}, {5, kRows, 6, kRows + 1}};
  BandDamage damage;
  damage.SetHeight(3 * kRows);
  std::vector<TRect> taken;

  damage.AddLearned(learned);
  EXPECT_EQ(damage.Box(), (TRect{0, 0, 50, kRows + 1}));
  ExpectTakenOnce(damage, learned);

  const std::vector<TRect> folded{{0, 0, 50, 3}, {5, kRows, 60, kRows + 2}};
  damage.AddLearned(learned);
  damage.Add({59, kRows + 1, 60, kRows + 2});
  damage.Take(taken);
  EXPECT_EQ(taken, folded) << "other damage after the learned";
  damage.Add({59, kRows + 1, 60, kRows + 2});
  damage.AddLearned(learned);
  damage.Take(taken);
  EXPECT_EQ(taken, folded) << "other damage before the learned";

  damage.AddLearned(learned);
  damage.AddLearned({{70, 2 * kRows, 71, 2 * kRows + 1}});
  damage.Take(taken);
  EXPECT_EQ(taken, (std::vector<TRect>{{0, 0, 50, 3}, {5, kRows, 6, kRows + 1},
                                       {70, 2 * kRows, 71, 2 * kRows + 1}}))
      << "two frames' learned rectangles";

  damage.AddLearned(learned);
  EXPECT_EQ(damage.TakeBox(), (TRect{0, 0, 50, kRows + 1}));
  damage.Add({1, 1, 2, 2});
  damage.Take(taken);
  EXPECT_EQ(taken, (std::vector<TRect>{{1, 1, 2, 2}})) << "taking the box takes the learned";
}

struct CellCase {
  std::string name;
  std::int32_t width;
  std::int32_t height;
  std::vector<TPoint> pixels;
  std::vector<TRect> rects;  // as taken
};

void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

class CellDamageTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellDamageTest, TakesARectangleForEachRunOfCellsPainted) {
  const CellCase& c = GetParam();
  CellDamage damage;
  damage.SetSize(c.width, c.height);
  for (const TPoint& pixel : c.pixels) damage.AddPixel(pixel.x, pixel.y);
  ExpectTakenOnce(damage, c.rects);
}

constexpr std::int32_t kCell = CellDamage::kCellColumns;

INSTANTIATE_TEST_SUITE_P(
    Pixels, CellDamageTest,
    testing::Values(
        CellCase{"nothing", 100, 100, {}, {}},
        CellCase{"one_pixel", 100, 100, {{7, 3}}, {{7, 3, 8, 4}}},
        CellCase{"a_run_across_cells", 200, 100, {{kCell - 1, 5}, {kCell, 2}, {2 * kCell + 3, 9}},
                 {{kCell - 1, 2, 2 * kCell + 4, 10}}},
        // An empty cell between them: two rectangles, each as tight as its
        // pixels, not snapped to the cells.
        CellCase{"runs_split_at_an_empty_cell", 200, 100, {{3, 4}, {2 * kCell + 7, 1}},
                 {{3, 4, 4, 5}, {2 * kCell + 7, 1, 2 * kCell + 8, 2}}},
        CellCase{"bands_apart", 100, 3 * kRows, {{3, kRows - 1}, {3, kRows}, {90, 2 * kRows + 4}},
                 {{3, kRows - 1, 4, kRows}, {3, kRows, 4, kRows + 1},
                  {90, 2 * kRows + 4, 91, 2 * kRows + 5}}},
        CellCase{"the_last_cell_and_band_partial", kCell + 3, kRows + 3,
                 {{kCell + 2, kRows + 2}, {kCell - 1, kRows + 2}},
                 {{kCell - 1, kRows + 2, kCell + 3, kRows + 3}}}),
    [](const testing::TestParamInfo<CellCase>& param) { return param.param.name; });

// Whether every pixel that differs between `before` and `after` lies in one
// of `bands`, and the bands lie within the surface.
::testing::AssertionResult BandsHoldEveryChange(const std::vector<std::uint32_t>& before,
                                                const std::uint32_t* after, std::int32_t width,
                                                std::int32_t height,
                                                const std::vector<TRect>& bands) {
  for (const TRect& band : bands) {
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
      for (const TRect& band : bands) {
        held = held || (x >= band.left && x < band.right && y >= band.top && y < band.bottom);
      }
      if (!held) return ::testing::AssertionFailure() << "(" << x << "," << y << ") changed";
    }
  }
  return ::testing::AssertionSuccess();
}

// A surface's bands, taken after each batch of lines, hold every pixel the
// batch changed, whether the lines were drawn as they came or the pass was
// painted from what the one before learned; and they span the same box as
// the damage taken whole.
TEST(DrawingSurfaceBands, HoldEveryPixelChanged) {
  constexpr std::int32_t kWidth = 97;
  constexpr std::int32_t kHeight = 150;
  constexpr std::size_t kLinesAtATime = 3;
  LineMaker maker(4242);
  std::vector<std::pair<TPoint, TPoint>> lines;
  // End points near the surface, some outside it, as a pass's are: a pass
  // is replayed only when they fit 16 bits.
  const auto point = [&maker] {
    return TPoint{maker.Uniform(-20, kWidth + 20), maker.Uniform(-20, kHeight + 20)};
  };
  for (int i = 0; i < 600; ++i) lines.emplace_back(point(), point());
  // Repeats, as the figure draws most of its lines again.
  for (int i = 0; i < 600; ++i) lines.push_back(lines[static_cast<std::size_t>(maker.Uniform(0, 599))]);

  DrawingSurface surface(kWidth, kHeight);
  DrawingSurface boxed(kWidth, kHeight);
  std::vector<TRect> bands;
  int painted = 0;
  // Recorded, learned in two passes, replayed.
  for (int pass = 0; pass < 4; ++pass) {
    surface.BeginPass();
    // A few lines at a time, so that the bands are narrow and a band that
    // misses a pixel is seen.
    for (std::size_t start = 0; start < lines.size(); start += kLinesAtATime) {
      std::vector<std::uint32_t> before(surface.Pixels(), surface.Pixels() + kWidth * kHeight);
      for (std::size_t i = start; i < start + kLinesAtATime; ++i) {
        const auto colour = static_cast<TColor>(0x10203 * (pass + 1) + static_cast<TColor>(i));
        surface.DrawLine(lines[i].first, lines[i].second, colour);
        boxed.DrawLine(lines[i].first, lines[i].second, colour);
      }
      surface.TakeDamageBands(bands);
      const TRect box = boxed.TakeDamage();
      ASSERT_TRUE(BandsHoldEveryChange(before, surface.Pixels(), kWidth, kHeight, bands))
          << "pass " << pass << ", lines from " << start;
      TRect spanned;
      for (const TRect& band : bands) spanned = Union(spanned, band);
      ASSERT_EQ(spanned, box) << "pass " << pass << ", lines from " << start;
      painted += bands.empty() ? 0 : 1;
    }
    surface.EndPass();
  }
  EXPECT_GT(painted, 0);
  EXPECT_EQ(surface.ReplayCounts()->framesLearned, 0u);
  EXPECT_GT(surface.ReplayCounts()->framesReplayed, 0u) << "the fourth pass is painted from what was learned";
}

}  // namespace
