// A random line for the raster tests that crosses near a rectangle from far
// away: a point near the rectangle, a small whole-pixel direction, and ends
// stretched back and ahead along it as far as 32 bits allow, so that clipping
// must find exactly where a far-off line enters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "platform/line_raster.h"

inline std::pair<TPoint, TPoint> RandomLineThrough(std::mt19937& rng, const TRect& near) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  auto uniform = [&rng](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
  };
  const std::int64_t cx = uniform(near.left - 2, near.right + 1);
  const std::int64_t cy = uniform(near.top - 2, near.bottom + 1);
  const std::int32_t reaches[] = {1, 7, 1000, 100000};
  const std::int32_t reach = reaches[uniform(0, 3)];
  const std::int64_t dx = uniform(-reach, reach);
  const std::int64_t dy = uniform(-reach, reach);
  const std::int64_t longest = std::max({std::int64_t{1}, dx < 0 ? -dx : dx, dy < 0 ? -dy : dy});
  const std::int64_t room = (kMax - 1000) / longest;
  const std::int64_t back = std::uniform_int_distribution<std::int64_t>(0, room)(rng);
  const std::int64_t ahead = std::uniform_int_distribution<std::int64_t>(0, room)(rng);
  return {{static_cast<std::int32_t>(cx - back * dx), static_cast<std::int32_t>(cy - back * dy)},
          {static_cast<std::int32_t>(cx + ahead * dx), static_cast<std::int32_t>(cy + ahead * dy)}};
}
