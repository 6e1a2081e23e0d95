// The values the raster engine works in: pen values, and points, sizes and
// rectangles in pixels. The component layer gives them its own names
// (platform/components/types.h).
#pragma once

#include <cstdint>

using PenValue = std::int32_t;  // 0x00BBGGRR; bit 24 set names a palette entry
inline constexpr PenValue kBlackPen = 0;

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A rectangle of pixels, [left, right) x [top, bottom); empty when either
// extent is not positive.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing, and two
// empty ones give the empty rectangle {}.
inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (b.Empty()) return a.Empty() ? PixelRect{} : a;
  if (a.Empty()) return b;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
