// The pixels a clipped span paints, as points in drawing order: what the
// line-geometry and band tests compare against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/line_raster.h"

// Rows wider than any clip the tests use, so that each clip-relative offset
// decodes back to one point.
inline std::vector<PixelPoint> Trace(const LineSpan& span, const PixelRect& clip) {
  constexpr std::ptrdiff_t kRow = std::ptrdiff_t{1} << 20;
  std::vector<PixelPoint> out;
  TraceSpan(span, -(clip.left + clip.top * kRow), 1, kRow, [&](std::ptrdiff_t index) {
    out.push_back({static_cast<std::int32_t>(index % kRow) + clip.left,
                   static_cast<std::int32_t>(index / kRow) + clip.top});
  });
  return out;
}
