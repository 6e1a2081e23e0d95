// The figure's arithmetic: products, quotients, sines and cosines in extended
// precision (long double is the x87 format with a 64-bit mantissa on x86-64),
// and rounding to the nearest integer with ties to even, under the default
// rounding mode that the program never changes.
#pragma once

#include <cmath>
#include <cstdint>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the figure needs the 64-bit-mantissa extended format");

namespace figure {

inline constexpr long double kTwoPi = 6.283185307179586477L;

// Nearest integer, ties to even. Every value rounded here is a pixel
// coordinate well inside 32 bits.
inline std::int32_t RoundToInt(long double value) {
#if defined(__x86_64__)
  // The x87 store-integer instruction under the default rounding mode: the
  // very instruction the C library's llrintl runs, without the call.
  long long result;
  asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return static_cast<std::int32_t>(result);
#else
  return static_cast<std::int32_t>(std::llrint(value));
#endif
}

}  // namespace figure
