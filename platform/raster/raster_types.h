// The values the raster engine works in: pen values, points and sizes in
// pixels. The component layer builds its own types on these.
#pragma once

#include <cstdint>

using TColor = std::int32_t;  // 0x00BBGGRR; bit 24 set names a palette entry
inline constexpr TColor clBlack = 0;

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};
