// Random lines for the raster tests. RandomLineThrough crosses near a
// rectangle from far away: a point near the rectangle, a small whole-pixel
// direction, and ends stretched back and ahead along it as far as 32 bits
// allow, so that clipping must find exactly where a far-off line enters.
// LineMaker mixes those with end points near the rectangle, at moderate and
// full-range distances and at the extremes; NearMissPool gives lines that
// nearly repeat one another, as the figure's do from step to step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/raster/line_raster.h"

inline std::pair<PixelPoint, PixelPoint> RandomLineThrough(std::mt19937& rng,
                                                           const PixelRect& near) {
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

// A coordinate moved by one step, or the other way at the end of the range.
inline std::int32_t Nudge(std::int32_t value, std::int32_t step) {
  const std::int64_t moved = std::int64_t{value} + step;
  return moved < std::numeric_limits<std::int32_t>::min() ||
                 moved > std::numeric_limits<std::int32_t>::max()
             ? value - step
             : static_cast<std::int32_t>(moved);
}

class LineMaker {
 public:
  // A coordinate is near the rectangle in `nearShares` of nearShares + 3
  // equal shares, and moderate, full-range or extreme in one share each.
  explicit LineMaker(std::uint32_t seed, std::int32_t nearShares = 1)
      : rng_(seed), nearShares_(nearShares) {}

  std::int32_t Uniform(std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(rng_);
  }

  // A coordinate for the range [low, high).
  std::int32_t Coordinate(std::int32_t low, std::int32_t high) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t kind = Uniform(0, nearShares_ + 2) - nearShares_;
    if (kind < 0) return Uniform(low - 3, high + 3);
    if (kind == 0) return Uniform(-1000, 1000);
    if (kind == 1) return Uniform(kMin, kMax);
    const std::int32_t extremes[] = {kMin, kMin + 1, kMax, kMax - 1, low - 1, low, high, high - 1};
    return extremes[Uniform(0, 7)];
  }

  // Half the lines are aimed through the rectangle from far off.
  std::pair<PixelPoint, PixelPoint> Line(const PixelRect& near) {
    if (Uniform(0, 2) == 0) return RandomLineThrough(rng_, near);
    return {{Coordinate(near.left, near.right), Coordinate(near.top, near.bottom)},
            {Coordinate(near.left, near.right), Coordinate(near.top, near.bottom)}};
  }
  std::pair<PixelPoint, PixelPoint> Line(std::int32_t width, std::int32_t height) {
    return Line(PixelRect{0, 0, width, height});
  }

  // A small rectangle within `reach` of the origin, 1 to `largest` pixels a
  // side.
  PixelRect NearbyClip(std::int32_t reach, std::int32_t largest) {
    const std::int32_t left = Uniform(-reach, reach);
    const std::int32_t top = Uniform(-reach, reach);
    return {left, top, left + Uniform(1, largest), top + Uniform(1, largest)};
  }

 private:
  std::mt19937 rng_;
  std::int32_t nearShares_;
};

// `size` lines about a width x height buffer, about one in three of them a
// near miss of an earlier one: the same start, the far end a step aside, as
// the figure's lines move from step to step.
inline std::vector<std::pair<PixelPoint, PixelPoint>> NearMissPool(LineMaker& maker,
                                                                   std::int32_t width,
                                                                   std::int32_t height, int size) {
  std::vector<std::pair<PixelPoint, PixelPoint>> pool;
  for (int i = 0; i < size; ++i) {
    if (i > 0 && maker.Uniform(0, 2) == 0) {
      auto [from, to] = pool[static_cast<std::size_t>(maker.Uniform(0, i - 1))];
      to = {Nudge(to.x, maker.Uniform(-1, 1)), Nudge(to.y, maker.Uniform(-1, 1))};
      pool.push_back({from, to});
    } else {
      pool.push_back(maker.Line(width, height));
    }
  }
  return pool;
}
