// Tests of the mapping from pen values to pixels: direct colours with their
// byte order swapped, palette entries by index, and the values whose upper
// bits carry nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/raster/drawing_surface.h"

namespace {

struct ColourCase {
  std::uint32_t value;  // the pen value's bits
  std::uint32_t pixel;  // 0x00RRGGBB
};

std::string Hex(std::uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << "pen value 0x" << Hex(c.value, 8) << " gives pixel 0x" << Hex(c.pixel, 6);
}

// Named by the pen value's bits, which are what each case is about.
std::string ValueName(const testing::TestParamInfo<ColourCase>& param) {
  return "Value" + Hex(param.param.value, 8);
}

class ColourMapping : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourMapping, GivesThePixel) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(PixelForColour(static_cast<PenValue>(c.value)), c.pixel)
      << std::hex << "value 0x" << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Direct, ColourMapping,
    testing::Values(ColourCase{0x00000000u, 0x000000u}, ColourCase{0x000000FFu, 0xFF0000u},
                    ColourCase{0x0000FF00u, 0x00FF00u}, ColourCase{0x00FF0000u, 0x0000FFu},
                    ColourCase{0x00123456u, 0x563412u}, ColourCase{0x00FFFFFFu, 0xFFFFFFu},
                    // Bit 24 clear: anything above the low 24 bits is ignored.
                    ColourCase{0x02000000u, 0x000000u}, ColourCase{0x02ABCDEFu, 0xEFCDABu},
                    ColourCase{0xFE123456u, 0x563412u}, ColourCase{0x80000001u, 0x010000u},
                    ColourCase{0xFEFFFFFFu, 0xFFFFFFu}),
    ValueName);

INSTANTIATE_TEST_SUITE_P(
    Palette, ColourMapping,
    testing::Values(ColourCase{0x01000000u, 0x000000u}, ColourCase{0x01000001u, 0x800000u},
                    ColourCase{0x01000002u, 0x008000u}, ColourCase{0x01000003u, 0x808000u},
                    ColourCase{0x01000004u, 0x000080u}, ColourCase{0x01000005u, 0x800080u},
                    ColourCase{0x01000006u, 0x008080u}, ColourCase{0x01000007u, 0xC0C0C0u},
                    ColourCase{0x01000008u, 0xC0DCC0u}, ColourCase{0x01000009u, 0xA6CAF0u},
                    ColourCase{0x0100000Au, 0xFFFBF0u}, ColourCase{0x0100000Bu, 0xA0A0A4u},
                    ColourCase{0x0100000Cu, 0x808080u}, ColourCase{0x0100000Du, 0xFF0000u},
                    ColourCase{0x0100000Eu, 0x00FF00u}, ColourCase{0x0100000Fu, 0xFFFF00u},
                    ColourCase{0x01000010u, 0x0000FFu}, ColourCase{0x01000011u, 0xFF00FFu},
                    ColourCase{0x01000012u, 0x00FFFFu}, ColourCase{0x01000013u, 0xFFFFFFu},
                    // Past the last entry: entry 0.
                    ColourCase{0x01000014u, 0x000000u}, ColourCase{0x0100FFFFu, 0x000000u},
                    // Only the low 16 bits index; bits 16-23 and above 24 are ignored.
                    ColourCase{0x01010005u, 0x800080u}, ColourCase{0x01FF000Du, 0xFF0000u},
                    ColourCase{0xFF000013u, 0xFFFFFFu}, ColourCase{0xFFFF0001u, 0x800000u},
                    ColourCase{0xFFFFFFFFu, 0x000000u}),
    ValueName);

}  // namespace
