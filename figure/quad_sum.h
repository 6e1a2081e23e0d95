// The x87's stored sum carried out in the IEEE quad format: two values of
// the 64-bit-mantissa format are added, the sum is rounded to 64
// significant bits with ties to even, and that is rounded to a double.
// Rounding twice is what the x87 does, and it is not the same as rounding
// the sum to a double once: a sum just past a double's halfway point can
// first round down onto it and then to even.
//
// The quad sum of two such values can itself be rounded (their exponents
// may lie far apart), so the bits it loses are recovered exactly and break
// the tie that the quad sum may seem to sit on. Machines whose long double
// is the quad format use this for every stored sum; on x86-64 the tests run
// it in GCC's __float128 against the x87 itself.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace figure {

// Quad is an IEEE binary128 type; x and y hold values that the
// 64-bit-mantissa format holds. Infinities and NaNs pass through the
// quad sum unrounded.
template <class Quad>
double SumStoredAsX87(Quad x, Quad y) {
  static_assert(sizeof(Quad) == 16 && std::endian::native == std::endian::little,
                "binary128, low word first");
  // words[1]: sign, 15-bit exponent and the top 48 bits of the fraction;
  // words[0]: the other 64 bits of the fraction.
  using Words = std::array<std::uint64_t, 2>;
  constexpr std::uint64_t kExponent = std::uint64_t{0x7fff} << 48;
  // Of the 113 significant bits the quad format holds, the last 49 go.
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 49;
  constexpr std::uint64_t kHalf = kLowest >> 1;
  constexpr std::uint64_t kDropped = kLowest - 1;

  const Quad sum = x + y;
  Words words = std::bit_cast<Words>(sum);
  if ((words[1] & kExponent) == kExponent) return static_cast<double>(sum);

  // What the quad sum left out, exactly (Knuth's two-sum): less than half
  // of the quad sum's last bit, so it matters only at an exact halfway.
  const Quad fromY = sum - x;
  const Quad lost = (x - (sum - fromY)) + (y - fromY);

  const std::uint64_t dropped = words[0] & kDropped;
  bool up = dropped > kHalf;
  if (dropped == kHalf) {
    up = lost == 0 ? (words[0] & kLowest) != 0 : (lost > 0) == (sum > 0);
  }
  // Below the normal range the quad and 64-bit formats keep the same
  // absolute last bit, so dropping the same 49 bits is right there too; a
  // carry out of the fraction steps the exponent, up to infinity.
  words[0] &= ~kDropped;
  if (up) {
    words[0] += kLowest;
    if (words[0] == 0) ++words[1];
  }
  return static_cast<double>(std::bit_cast<Quad>(words));
}

}  // namespace figure
