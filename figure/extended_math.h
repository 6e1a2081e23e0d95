// The figure's arithmetic: products, quotients, sines and cosines in extended
// precision, sums stored as doubles the way the x87 stores them, and
// rounding to the nearest integer with ties to even, under the default
// rounding mode that the program never changes.
//
// The figure is defined by the x87's 64-bit-mantissa format, which is
// long double on x86-64. Elsewhere long double is the IEEE quad format
// (113 bits, as on arm64): there the stored sums are rounded as the x87
// rounds them (figure/quad_sum.h), the constants keep their x87 values, and
// the trigonometry takes the double-precision path (figure/double_path.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "figure/quad_sum.h"

#define FIGURE_HAS_X87 (__LDBL_MANT_DIG__ == 64)

static_assert((sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64) ||
                  (sizeof(long double) == 16 && __LDBL_MANT_DIG__ == 113),
              "the figure needs the x87 extended format or the IEEE quad format");

namespace figure {

inline constexpr bool kHasX87 = FIGURE_HAS_X87;

// 6.283185307179586477 as the x87 holds it, written out bit for bit so
// that the quad format holds the same value rather than its own rounding of
// the decimal.
inline constexpr long double kTwoPi = 0x1.921fb54442d1846ap+2L;
#if FIGURE_HAS_X87
static_assert(kTwoPi == 6.283185307179586477L);
#endif

// x + y, both values of the 64-bit-mantissa format, rounded to that format
// and then stored as a double, as the x87 stores such a sum.
inline double StoredSum(long double x, long double y) {
#if FIGURE_HAS_X87
  return static_cast<double>(x + y);
#else
  return SumStoredAsX87(x, y);
#endif
}

// Nearest integer, ties to even. Every value rounded here is a pixel
// coordinate well inside 32 bits.
inline std::int32_t RoundToInt(long double value) {
#if defined(__x86_64__) && FIGURE_HAS_X87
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
