// How the surface fuzzer turns its input bytes into surface sizes, lines and
// pen values. Sizes are mostly small, so most runs are quick, with thin and
// large ones now and then; end points lean towards the surface, its edges and
// the far corners of int32, where clipping goes wrong, and some lines are aimed
// through the surface from far away along a lattice direction, so they pass
// exactly through pixel centres.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/raster/raster_types.h"

namespace fuzz_input {

inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kLargest = 4096;

inline std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kMin, kMax));
}

// A width and height. `smallest` is 1 for a new surface; a resize may also
// ask for an empty one. A large surface costs tens of milliseconds to clear
// and compare under ASan, so the largest kind is one value of the byte.
inline PixelSize PickSize(FuzzedDataProvider& in, std::int32_t smallest) {
  const auto kind = in.ConsumeIntegral<std::uint16_t>();
  const auto side = [&](std::int32_t largest) {
    return in.ConsumeIntegralInRange<std::int32_t>(smallest, largest);
  };
  if (kind < 45000) return {side(64), side(64)};
  if (kind < 58000) return {side(512), side(512)};
  if (kind < 61000) return {side(kLargest), side(8)};
  if (kind < 64000) return {side(8), side(kLargest)};
  if (kind < 65535) return {side(1024), side(1024)};
  return {side(kLargest), side(kLargest)};
}

// One coordinate for a surface `extent` pixels long on that axis.
inline std::int32_t PickCoordinate(FuzzedDataProvider& in, std::int32_t extent) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
    case 1:
      return in.ConsumeIntegralInRange<std::int32_t>(-2, extent + 1);
    case 2: {
      const std::int32_t edges[] = {-1, 0, extent / 2, extent - 1, extent};
      return in.PickValueInArray(edges);
    }
    case 3:
      return in.ConsumeIntegralInRange<std::int32_t>(-4 * extent - 64, 5 * extent + 64);
    case 4: {
      const std::int32_t extremes[] = {kMin, kMin + 1, -(1 << 30), 1 << 30, kMax - 1, kMax};
      return in.PickValueInArray(extremes);
    }
    case 5:  // within reach of either end of int32
      return in.ConsumeBool() ? kMin + in.ConsumeIntegralInRange<std::int32_t>(0, 4096)
                              : kMax - in.ConsumeIntegralInRange<std::int32_t>(0, 4096);
    default:
      return in.ConsumeIntegral<std::int32_t>();
  }
}

struct Line {
  PixelPoint from;
  PixelPoint to;
};

inline Line PickLine(FuzzedDataProvider& in, PixelSize size) {
  return {{PickCoordinate(in, size.width), PickCoordinate(in, size.height)},
          {PickCoordinate(in, size.width), PickCoordinate(in, size.height)}};
}

// A line through a point on or near the surface along a small lattice
// direction, its ends as far out as the caller's multiples reach.
inline Line PickLineThrough(FuzzedDataProvider& in, PixelSize size) {
  const std::int64_t px = in.ConsumeIntegralInRange<std::int32_t>(-1, size.width);
  const std::int64_t py = in.ConsumeIntegralInRange<std::int32_t>(-1, size.height);
  const std::int64_t dx = in.ConsumeIntegralInRange<std::int32_t>(-64, 64);
  const std::int64_t dy = in.ConsumeIntegralInRange<std::int32_t>(-64, 64);
  const std::int64_t back = in.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 31);
  const std::int64_t ahead = in.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 31);
  return {{Clamp32(px - back * dx), Clamp32(py - back * dy)},
          {Clamp32(px + ahead * dx), Clamp32(py + ahead * dy)}};
}

// Any 32-bit pen value, or a palette entry (some past the end of the palette).
inline PenValue PickColour(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) {
    const auto high = in.ConsumeIntegral<std::uint8_t>() & 0xFEu;
    const auto index = in.ConsumeIntegralInRange<std::uint32_t>(0, 23);
    return static_cast<PenValue>((std::uint32_t{high} << 24) | 0x01000000u | index);
  }
  return in.ConsumeIntegral<PenValue>();
}

}  // namespace fuzz_input
