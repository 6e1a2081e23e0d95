// Tests of fetching a rectangle of pixels ahead of painting: the cache lines
// it names are exactly those holding the rectangle's pixels, row by row from
// the top, left to right and once each within a row, however the
// rectangle's edges and rows fall on the lines; and nothing for an empty
// rectangle.
#include "platform/raster/region_fetch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Rectangle {
  std::int32_t rowLength;
  std::int32_t top;
  std::int32_t rows;
  std::int32_t left;
  std::int32_t right;
};

// A buffer whose first pixel starts a cache line, or lies `skew` pixels into
// one, as a window's framebuffer may.
struct Buffer {
  Buffer(std::int32_t rowLength, std::int32_t rows, std::int32_t skew)
      : storage(static_cast<std::size_t>(rowLength * rows + skew + 16)) {
    const auto base = reinterpret_cast<std::uintptr_t>(storage.data());
    const auto aligned = (base + 63) & ~std::uintptr_t{63};
    pixels = storage.data() + (aligned - base) / sizeof(std::uint32_t) + skew;
  }
  std::vector<std::uint32_t> storage;
  const std::uint32_t* pixels;
};

// The lines of each row in turn, found pixel by pixel; a line that two rows
// share is named for each.
std::vector<std::uintptr_t> LinesOf(const std::uint32_t* pixels, const Rectangle& r) {
  std::vector<std::uintptr_t> lines;
  if (r.right <= r.left) return lines;
  for (std::int32_t y = r.top; y < r.top + r.rows; ++y) {
    const std::size_t rowStart = lines.size();
    for (std::int32_t x = r.left; x < r.right; ++x) {
      const auto line =
          reinterpret_cast<std::uintptr_t>(pixels + std::ptrdiff_t{y} * r.rowLength + x) &
          ~(RegionFetch::kLineBytes - 1);
      if (lines.size() == rowStart || lines.back() != line) lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::uintptr_t> Named(RegionFetch fetch) {
  std::vector<std::uintptr_t> lines;
  while (!fetch.Done() && lines.size() < 100000) lines.push_back(fetch.Next());
  return lines;
}

TEST(RegionFetchTest, NamesEachLineOfTheRectangleOnceInOrder) {
  const Rectangle cases[] = {
      {1920, 0, 32, 0, 1920},     // whole rows of a screen
      {1920, 64, 32, 457, 1370},  // a figure's columns, edges inside lines
      {1920, 1048, 32, 16, 32},   // the last band, one line a row
      {100, 3, 5, 15, 17},        // two pixels straddling a line's end
      {100, 0, 4, 17, 18},        // one pixel a row
      {100, 2, 1, 0, 100},        // one row, its end inside a line
      {37, 1, 6, 5, 36},          // rows that start anywhere in a line
      {1, 0, 40, 0, 1},           // a column of single pixels
  };
  for (const std::int32_t skew : {0, 1, 7, 15}) {
    for (const Rectangle& r : cases) {
      SCOPED_TRACE(testing::Message()
                   << "row " << r.rowLength << " rows " << r.top << "+" << r.rows << " columns "
                   << r.left << ".." << r.right << " skew " << skew);
      const Buffer buffer(r.rowLength, r.top + r.rows, skew);
      const std::vector<std::uintptr_t> named =
          Named(RegionFetch(buffer.pixels, r.rowLength, r.top, r.rows, r.left, r.right));
      EXPECT_EQ(named, LinesOf(buffer.pixels, r));
    }
  }
}

TEST(RegionFetchTest, EmptyRectanglesNameNothing) {
  const Buffer buffer(64, 8, 0);
  const Rectangle cases[] = {
      {64, 0, 0, 0, 64},   // no rows
      {64, 2, -3, 0, 64},  // fewer than none
      {64, 0, 8, 10, 10},  // no columns
      {64, 0, 8, 64, 0},   // columns the wrong way round
  };
  for (const Rectangle& r : cases) {
    const RegionFetch fetch(buffer.pixels, r.rowLength, r.top, r.rows, r.left, r.right);
    EXPECT_TRUE(fetch.Done());
  }
  EXPECT_TRUE(RegionFetch().Done());
  // Fetching from an empty rectangle, or past the end, does nothing.
  RegionFetch none;
  none.Fetch(8);
  EXPECT_TRUE(none.Done());
}

TEST(RegionFetchTest, FetchingTakesLinesFromTheFront) {
  const Buffer buffer(64, 4, 0);
  RegionFetch fetched(buffer.pixels, 64, 0, 4, 0, 64);
  fetched.Fetch(5);
  // 16 lines in all, four a row: after five, the second line of row 1.
  const std::vector<std::uintptr_t> rest = Named(fetched);
  const std::vector<std::uintptr_t> all = LinesOf(buffer.pixels, {64, 0, 4, 0, 64});
  ASSERT_EQ(all.size(), 16u);
  EXPECT_EQ(rest, std::vector<std::uintptr_t>(all.begin() + 5, all.end()));
  fetched.Fetch(100);
  EXPECT_TRUE(fetched.Done());
}

}  // namespace
