// The shape of one drawing pass, in counts: how many steps, rings and lines
// it makes. Whatever sizes itself by a pass (the trigonometry's memos, the
// tests, the benchmarks) takes its numbers from here.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kStepsPerPass = 30000;
// Five nested pentagons a step, each a spoke from the anchor and five sides.
inline constexpr std::int32_t kRingsPerStep = 5;
inline constexpr std::int32_t kLinesPerRing = 6;
inline constexpr std::int32_t kLinesPerStep = kRingsPerStep * kLinesPerRing;
inline constexpr std::size_t kLinesPerPass =
    static_cast<std::size_t>(kStepsPerPass) * static_cast<std::size_t>(kLinesPerStep);
