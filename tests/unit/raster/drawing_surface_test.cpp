// Tests of the drawing surface: lines land on exactly the pixels the rule
// gives, clipped exactly however far off their ends lie, without touching
// memory outside the surface; later lines paint over earlier ones in their
// own colour; resizing clears; the damage box bounds what was painted.
#include "platform/raster/drawing_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tests/unit/raster/random_line.h"
#include "tests/unit/raster/raster_printing.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

__extension__ typedef __int128 Wide;

// n / d rounded to nearest, ties to the smaller value, for d > 0.
Wide RoundHalfDown(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n < 0) --q;  // now q = floor(n / d)
  const Wide remainder = n - q * d;
  return 2 * remainder > d ? q + 1 : q;
}

// The rule evaluated afresh for each column (or row) of the surface, so it
// costs the same however long the line: paints the pixels the unclipped line
// paints that lie on a width x height image, and widens `box` to them.
void PaintReference(std::vector<std::uint32_t>& image, std::int32_t width, std::int32_t height,
                    PixelPoint from, PixelPoint to, std::uint32_t pixel, PixelRect& box) {
  const Wide dx = Wide{to.x} - from.x;
  const Wide dy = Wide{to.y} - from.y;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const Wide dMajor = xMajor ? dx : dy;
  const Wide dMinor = xMajor ? dy : dx;
  const Wide major0 = xMajor ? from.x : from.y;
  const Wide minor0 = xMajor ? from.y : from.x;
  const std::int32_t majorExtent = xMajor ? width : height;
  const std::int32_t minorExtent = xMajor ? height : width;
  for (std::int32_t major = 0; major < majorExtent; ++major) {
    // The step at which the line reaches this column (row), if it does.
    const Wide t = dMajor > 0 ? major - major0 : major0 - major;
    if (t < 0 || t >= (dMajor > 0 ? dMajor : -dMajor)) continue;
    const Wide minor = minor0 + RoundHalfDown(dMinor * t, dMajor > 0 ? dMajor : -dMajor);
    if (minor < 0 || minor >= minorExtent) continue;
    const auto m = static_cast<std::size_t>(minor);
    const auto j = static_cast<std::size_t>(major);
    image[xMajor ? m * static_cast<std::size_t>(width) + j
                 : j * static_cast<std::size_t>(width) + m] = pixel;
    const auto x = static_cast<std::int32_t>(xMajor ? major : minor);
    const auto y = static_cast<std::int32_t>(xMajor ? minor : major);
    box = box.Empty() ? PixelRect{x, y, x + 1, y + 1}
                      : PixelRect{std::min(box.left, x), std::min(box.top, y),
                                  std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  }
}

// The pixels of one line alone on a black width x height surface.
std::vector<std::uint32_t> Reference(std::int32_t width, std::int32_t height, PixelPoint from,
                                     PixelPoint to, std::uint32_t pixel) {
  std::vector<std::uint32_t> image(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  PixelRect box;
  PaintReference(image, width, height, from, to, pixel, box);
  return image;
}

// A surface's size, as a table case: printed and named "7x5".
struct SurfaceSize {
  std::int32_t width;
  std::int32_t height;
};

void PrintTo(const SurfaceSize& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

std::string SizeName(const testing::TestParamInfo<SurfaceSize>& param) {
  return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
}

std::vector<std::uint32_t> Contents(DrawingSurface& surface) {
  const std::uint32_t* pixels = surface.Pixels();
  return {pixels, pixels + static_cast<std::size_t>(surface.Width()) *
                               static_cast<std::size_t>(surface.Height())};
}

// Surfaces down to nothing at all: with no room around the pixels, any write
// past an edge lands outside the buffer, which the sanitized build reports.
class ExactClipping : public testing::TestWithParam<SurfaceSize> {};

TEST_P(ExactClipping, PaintsExactlyTheVisiblePixelsOfTheWholeLine) {
  const auto [width, height] = GetParam();
  DrawingSurface surface(width, height);
  LineMaker maker(static_cast<std::uint32_t>(width * 1000 + height));
  constexpr PenValue kRed = 0x0000FF;
  int visible = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto [from, to] = maker.Line(width, height);
    surface.Resize(width, height);
    surface.DrawLine(from, to, kRed);
    const std::vector<std::uint32_t> expected = Reference(width, height, from, to, 0xFF0000u);
    ASSERT_EQ(Contents(surface), expected)
        << "(" << from.x << "," << from.y << ")->(" << to.x << "," << to.y << ")";
    if (std::find(expected.begin(), expected.end(), 0xFF0000u) != expected.end()) ++visible;
  }
  // The lines must actually reach the surface often enough to mean something.
  if (width > 0 && height > 0) {
    EXPECT_GT(visible, 2000);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExactClipping,
                         testing::Values(SurfaceSize{7, 5}, SurfaceSize{5, 7}, SurfaceSize{16, 16},
                                         SurfaceSize{1, 1}, SurfaceSize{2, 1}, SurfaceSize{1, 2},
                                         SurfaceSize{0, 0}, SurfaceSize{0, 4}, SurfaceSize{4, 0}),
                         SizeName);

// A line on a small surface must look like the same line, shifted, on a large
// surface cropped to where the small one sits.
TEST(DrawingSurface, SmallSurfaceMatchesCropOfLargerOne) {
  constexpr std::int32_t kW = 9, kH = 6, kOffsetX = 40, kOffsetY = 30;
  DrawingSurface small(kW, kH);
  DrawingSurface large(100, 80);
  LineMaker maker(99);
  for (int i = 0; i < 3000; ++i) {
    const PenValue colour = static_cast<PenValue>(0x01000000 + 1 + i % 19);
    const PixelPoint from{maker.Uniform(-35, 45), maker.Uniform(-25, 35)};
    const PixelPoint to{maker.Uniform(-35, 45), maker.Uniform(-25, 35)};
    small.DrawLine(from, to, colour);
    large.DrawLine({from.x + kOffsetX, from.y + kOffsetY}, {to.x + kOffsetX, to.y + kOffsetY},
                   colour);
    for (std::int32_t y = 0; y < kH; ++y) {
      for (std::int32_t x = 0; x < kW; ++x) {
        ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + kOffsetX, y + kOffsetY))
            << "pixel (" << x << "," << y << ") after line " << i;
      }
    }
  }
}

// Each line paints in its own pen value, over whatever was there, even when
// the values alternate (the surface remembers the last value it resolved).
TEST(DrawingSurface, LinesPaintInTheirOwnColourOverEarlierOnes) {
  struct Stroke {
    PenValue colour;
    std::uint32_t pixel;
  };
  const Stroke strokes[] = {{0x000000FF, 0xFF0000u}, {0x0000FF00, 0x00FF00u},
                            {0x000000FF, 0xFF0000u}, {0x0100000C, 0x808080u},
                            {0x0000000C, 0x0C0000u}, {0x0100000C, 0x808080u},
                            {kBlackPen, 0x000000u},  {0x00FF0000, 0x0000FFu}};
  DrawingSurface surface(10, 10);
  std::int32_t row = 0;
  for (const Stroke& s : strokes) {
    // Every stroke also crosses column 9, which keeps the latest colour.
    surface.DrawLine({0, row}, {10, row}, s.colour);
    surface.DrawLine({9, 0}, {9, 10}, s.colour);
    EXPECT_EQ(surface.Pixel(0, row), s.pixel) << "row " << row;
    EXPECT_EQ(surface.Pixel(9, row), s.pixel) << "row " << row;
    for (std::int32_t earlier = 0; earlier < row; ++earlier) {
      EXPECT_EQ(surface.Pixel(9, earlier), s.pixel) << "row " << earlier << " under stroke " << row;
    }
    ++row;
  }
}

TEST(DrawingSurface, StartsBlackAndResizeClears) {
  DrawingSurface surface(4, 3);
  EXPECT_EQ(Contents(surface), std::vector<std::uint32_t>(12, 0));
  surface.DrawLine({0, 0}, {4, 3}, 0x00FFFFFF);
  surface.DrawLine({0, 2}, {4, 2}, 0x00FFFFFF);
  surface.Resize(5, 2);
  EXPECT_EQ(surface.Width(), 5);
  EXPECT_EQ(surface.Height(), 2);
  EXPECT_EQ(Contents(surface), std::vector<std::uint32_t>(10, 0));
  EXPECT_TRUE(surface.TakeDamage().Empty());
  surface.DrawLine({0, 1}, {5, 1}, 0x00FFFFFF);
  surface.Resize(5, 2);  // the same size still clears
  EXPECT_EQ(Contents(surface), std::vector<std::uint32_t>(10, 0));

  DrawingSurface negative(-3, 2);
  EXPECT_EQ(negative.Width(), 0);
  EXPECT_EQ(negative.Height(), 2);
  negative.DrawLine({-5, 0}, {5, 1}, 0x00FFFFFF);
  EXPECT_TRUE(negative.TakeDamage().Empty());
}

TEST(DrawingSurface, DrawsInStorageItIsGivenUntilToldOtherwise) {
  constexpr std::int32_t kWidth = 6, kHeight = 4;
  constexpr std::uint32_t kJunk = 0xDEADBEEFu;
  DrawingSurface surface(kWidth, kHeight);
  std::vector<std::uint32_t> expected(kWidth * kHeight, 0);
  PixelRect damage;
  const auto draw = [&](PixelPoint from, PixelPoint to, PenValue colour) {
    surface.DrawLine(from, to, colour);
    PaintReference(expected, kWidth, kHeight, from, to, PixelForColour(colour), damage);
  };
  draw({0, 0}, {6, 4}, 0x000000FF);  // still held when the storage changes

  // The picture so far, held lines included, moves over whole.
  std::vector<std::uint32_t> given(kWidth * kHeight, kJunk);
  surface.DrawIn(given.data());
  EXPECT_EQ(given, expected);
  draw({0, 3}, {6, 0}, 0x0000FF00);
  EXPECT_EQ(surface.Pixels(), given.data());
  EXPECT_EQ(given, expected);

  // Back in its own storage: the picture comes along, and the given storage
  // is left alone from then on.
  surface.DrawInOwnStorage();
  EXPECT_NE(surface.Pixels(), given.data());
  const std::vector<std::uint32_t> left = given;
  draw({2, 0}, {2, 4}, 0x00FF0000);
  EXPECT_EQ(Contents(surface), expected);
  EXPECT_EQ(given, left);

  // So after a resize, which starts black in the surface's own storage.
  std::vector<std::uint32_t> again(kWidth * kHeight, kJunk);
  surface.DrawIn(again.data());
  EXPECT_EQ(again, expected);
  surface.Resize(kWidth, kHeight);
  surface.DrawLine({0, 1}, {6, 1}, 0x00FFFFFF);
  EXPECT_NE(surface.Pixels(), again.data());
  EXPECT_EQ(again, expected);
  EXPECT_EQ(surface.Pixel(3, 1), 0xFFFFFFu);
  EXPECT_EQ(surface.Pixel(0, 0), 0u);
}

TEST(DrawingSurface, PixelReadsRowMajorAndBlackOutside) {
  DrawingSurface surface(3, 2);
  surface.DrawLine({2, 1}, {2, 2}, 0x00030201);
  EXPECT_EQ(surface.Pixel(2, 1), 0x010203u);
  EXPECT_EQ(surface.Pixels()[1 * 3 + 2], 0x010203u);
  const PixelPoint outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {kMin, kMin}, {kMax, kMax}};
  for (const PixelPoint p : outside) EXPECT_EQ(surface.Pixel(p.x, p.y), 0u) << p.x << "," << p.y;
}

struct DamageCase {
  const char* name;
  std::vector<std::pair<PixelPoint, PixelPoint>> lines;
  PixelRect expected;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name << ":";
  if (c.lines.empty()) *out << " no lines";
  for (const auto& [from, to] : c.lines) {
    *out << " ";
    PrintTo(from, out);
    *out << "->";
    PrintTo(to, out);
  }
  *out << " damage ";
  PrintTo(c.expected, out);
}

class Damage : public testing::TestWithParam<DamageCase> {};

TEST_P(Damage, BoundsThePaintedPixels) {
  DrawingSurface surface(20, 10);
  for (const auto& [from, to] : GetParam().lines) surface.DrawLine(from, to, 0x00FFFFFF);
  EXPECT_EQ(surface.TakeDamage(), GetParam().expected);
  EXPECT_TRUE(surface.TakeDamage().Empty()) << "damage must be taken only once";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Damage,
    testing::Values(
        DamageCase{"Nothing", {}, PixelRect{}},
        DamageCase{"ZeroLength", {{{3, 3}, {3, 3}}}, PixelRect{}},
        DamageCase{"FullyOutside", {{{-10, -10}, {-1, 20}}, {{0, 10}, {20, 10}}}, PixelRect{}},
        DamageCase{"EndPixelExcluded", {{{2, 3}, {6, 3}}}, PixelRect{2, 3, 6, 4}},
        DamageCase{"ReversedDiagonal", {{{6, 6}, {2, 2}}}, PixelRect{3, 3, 7, 7}},
        DamageCase{"Rising", {{{0, 4}, {4, 0}}}, PixelRect{0, 1, 4, 5}},
        DamageCase{"TieAtLastStep", {{{0, 0}, {4, 2}}}, PixelRect{0, 0, 4, 2}},
        DamageCase{"ClippedToSurface", {{{kMin, 5}, {kMax, 5}}}, PixelRect{0, 5, 20, 6}},
        DamageCase{"Union", {{{1, 1}, {2, 1}}, {{15, 8}, {15, 0}}}, PixelRect{1, 1, 16, 9}}),
    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// A line drawn again adds its pixels to the damage whenever the earlier
// drawing's damage has been taken, and to nothing new otherwise.
TEST(Damage, RepeatsAfterTheDamageIsTakenCountAgain) {
  DrawingSurface surface(20, 10);
  const PixelRect box{2, 3, 6, 4};
  surface.DrawLine({2, 3}, {6, 3}, 0x00FFFFFF);
  surface.DrawLine({2, 3}, {6, 3}, 0x000000FF);
  EXPECT_EQ(surface.TakeDamage(), box);
  surface.DrawLine({2, 3}, {6, 3}, 0x0000FF00);
  EXPECT_EQ(surface.TakeDamage(), box) << "the same line, after the damage was taken";
  surface.DrawLine({2, 3}, {6, 3}, 0x00FF0000);
  surface.DrawLine({15, 8}, {15, 0}, 0x00FF0000);
  surface.DrawLine({2, 3}, {6, 3}, 0x00FFFFFF);
  EXPECT_EQ(surface.TakeDamage(), (PixelRect{2, 1, 16, 9}));
  EXPECT_EQ(surface.Pixel(5, 3), 0xFFFFFFu);
}

// Many lines between reads, which the surface may hold back and draw in any
// order it likes: whatever reads the pixels (one pixel, all of them, the
// damage box) must find the picture of the lines painted one by one in
// order. Lines come from a small pool, so many repeat exactly, some in
// reverse, with others between them, in pen values that change now and
// then; some reads come after 20,000 lines.
// Rows too long for bands (8,200 pixels) leave every line to be painted at
// once, and lines from far away are always painted at once, after those
// held.
void ExpectReadsSeeTheLinesPaintedOneByOne(SurfaceSize size, const RasterSwitches& switches) {
  const auto [width, height] = size;
  DrawingSurface surface(width, height, DrawingSurface::kHeldLines, switches);
  LineMaker maker(static_cast<std::uint32_t>(width * 131 + height));
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint32_t> expected(area, 0);
  PixelRect damage;
  const PenValue pens[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x01000005, 0x0100000D, kBlackPen};
  const std::vector<std::pair<PixelPoint, PixelPoint>> pool =
      NearMissPool(maker, width, height, 30);
  PenValue pen = pens[0];
  for (int read = 0; read < 300; ++read) {
    const int lines = read % 50 == 7 ? 20000 : maker.Uniform(0, 60);
    for (int i = 0; i < lines; ++i) {
      auto [from, to] = maker.Uniform(0, 3) == 0
                            ? maker.Line(width, height)
                            : pool[static_cast<std::size_t>(maker.Uniform(0, 29))];
      if (maker.Uniform(0, 5) == 0) std::swap(from, to);
      if (maker.Uniform(0, 3) == 0) pen = pens[maker.Uniform(0, 5)];
      surface.DrawLine(from, to, pen);
      PaintReference(expected, width, height, from, to, PixelForColour(pen), damage);
    }
    switch (maker.Uniform(0, 4)) {
      case 0: {
        const std::int32_t x = maker.Uniform(0, width - 1);
        const std::int32_t y = maker.Uniform(0, height - 1);
        ASSERT_EQ(surface.Pixel(x, y),
                  expected[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)])
            << "pixel (" << x << "," << y << ") at read " << read;
        break;
      }
      case 1:
        ASSERT_EQ(surface.TakeDamage(), damage) << "read " << read;
        damage = {};
        break;
      case 2:
        surface.Flush();
        [[fallthrough]];
      default:
        ASSERT_EQ(Contents(surface), expected) << "read " << read;
        break;
    }
    if (read % 97 == 96) {
      // Lines not yet drawn are dropped with the old pixels.
      surface.DrawLine({0, 0}, {width, height}, 0x00FFFFFF);
      surface.Resize(width, height);
      std::fill(expected.begin(), expected.end(), 0);
      damage = {};
    }
  }
  ASSERT_EQ(Contents(surface), expected);
}

class HeldLines : public testing::TestWithParam<SurfaceSize> {};

TEST_P(HeldLines, ReadsSeeTheLinesPaintedOneByOne) {
  ExpectReadsSeeTheLinesPaintedOneByOne(GetParam(), RasterSwitches{});
}

// With any of the engine's optimisations switched off, the same pixels: the
// switches change the work, never the picture. On a surface of one band
// and on one of three (rows of 2,100 pixels take bands of 16 rows), so
// that spans are painted across bands.
class SwitchedOff : public testing::TestWithParam<const char*> {};

TEST_P(SwitchedOff, ReadsSeeTheLinesPaintedOneByOne) {
  const std::optional<RasterSwitches> switches = SwitchesOff(GetParam());
  ASSERT_TRUE(switches.has_value());
  for (const SurfaceSize size : {SurfaceSize{64, 100}, SurfaceSize{2100, 40}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    ExpectReadsSeeTheLinesPaintedOneByOne(size, *switches);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchedOff,
                         testing::Values("held-lines", "merging", "lanes", "fetch-ahead",
                                         "merging,lanes,fetch-ahead"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return c == '-' || c == ','; }, '_');
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(Sizes, HeldLines,
                         testing::Values(SurfaceSize{1, 1}, SurfaceSize{7, 5}, SurfaceSize{5, 7},
                                         SurfaceSize{33, 70}, SurfaceSize{64, 100},
                                         SurfaceSize{129, 9}, SurfaceSize{2, 300},
                                         SurfaceSize{8200, 3}),
                         SizeName);

// More distinct lines than the surface holds back at once, with no read
// between them: the surface draws what it holds when it is full and goes
// on holding. Each read comes right after the line that found it full, so
// that line's pixels are still on top. Repeats of lines from just before
// come throughout, some of them of lines no longer held; later lines cross
// earlier ones in other colours, so painting them out of order would show.
TEST(HeldLines, MoreThanTheSurfaceHoldsSeeTheLinesPaintedOneByOne) {
  constexpr std::int32_t kWidth = 160;
  constexpr std::int32_t kHeight = 120;
  DrawingSurface surface(kWidth, kHeight);
  LineMaker maker(2024);
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(kWidth * kHeight), 0);
  PixelRect damage;
  std::vector<std::pair<PixelPoint, PixelPoint>> recent;
  PenValue pen = 1;
  const auto key = [](const std::pair<PixelPoint, PixelPoint>& line) {
    return static_cast<std::uint32_t>(line.first.x | line.first.y << 8 | line.second.x << 16 |
                                      line.second.y << 24);
  };
  for (int read = 0; read < 2; ++read) {
    // The distinct lines drawn since the last read: the surface holds them.
    std::unordered_set<std::uint32_t> held;
    for (std::size_t i = 0; held.size() <= DrawingSurface::kHeldLines; ++i) {
      std::pair<PixelPoint, PixelPoint> line;
      if (recent.size() > 8 && maker.Uniform(0, 3) == 0) {
        line = recent[recent.size() - 1 - static_cast<std::size_t>(maker.Uniform(0, 7))];
      } else {
        // Within the surface and not a point, so that the surface holds it.
        do {
          line = {{maker.Uniform(0, kWidth - 1), maker.Uniform(0, kHeight - 1)},
                  {maker.Uniform(0, kWidth - 1), maker.Uniform(0, kHeight - 1)}};
        } while (line.first == line.second);
        recent.push_back(line);
      }
      held.insert(key(line));
      if (i % 7 == 0) pen = (pen * 48271) % 0x00FFFFFF;
      surface.DrawLine(line.first, line.second, pen);
      PaintReference(expected, kWidth, kHeight, line.first, line.second, PixelForColour(pen),
                     damage);
    }
    ASSERT_EQ(Contents(surface), expected) << "read " << read;
    ASSERT_EQ(surface.TakeDamage(), damage) << "read " << read;
    damage = {};
  }
}

}  // namespace
