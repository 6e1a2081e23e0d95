// How the tests print points, sizes and rectangles, in case listings and
// failure messages: as coordinates rather than as the bytes of the struct.
#pragma once

#include <ostream>

#include "platform/raster/line_raster.h"

inline void PrintTo(const PixelPoint& point, std::ostream* out) {
  *out << "(" << point.x << "," << point.y << ")";
}

inline void PrintTo(const PixelSize& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

// Half-open on both axes, as the rectangle is.
inline void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << "[" << rect.left << "," << rect.right << ")x[" << rect.top << "," << rect.bottom << ")";
}
