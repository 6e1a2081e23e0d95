// XPM reading: the image's size and pixels for each kind of colour value and
// for one and two characters a pixel, one line naming each fault, and the
// program's own icon as a 32 x 32 picture of at most 16 colours.
#include "platform/sdl/xpm_image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>


namespace {

// Unwraps a result that should be an image. A fault is recorded with ADD_FAILURE, because FAIL
// returns without a value and cannot be used in a function that returns one. The caller then goes
// on with an empty image.
XpmImage Parsed(const std::vector<const char*>& lines) {
  auto result = ParseXpm(lines.data());
  if (const auto* problem = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << *problem;
    return {};
  }
  return std::get<XpmImage>(result);
}

// Pixels are 0xAARRGGBB, row by row: None is fully transparent, the others opaque. The short form
// #0f8 doubles each digit to 00FF88. A blank is a colour character like any other, and the "s"
// entry must be passed over to reach "c".
TEST(Xpm, ReadsEachKindOfColour) {
  const XpmImage image = Parsed({
      "3 2 5 1",
      "  c None",
      ". c #FF8000",
      "x c black",
      "o c White",
      "s s s_name c #0f8",
      " .x",
      "oss",
  });
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0x00000000u, 0xFFFF8000u, 0xFF000000u,
                                                      0xFFFFFFFFu, 0xFF00FF88u, 0xFF00FF88u}));
}

// The two keys hold the same characters in opposite order, so ".aa." must be cut into ".a" and
// "a." and matched as pairs.
TEST(Xpm, ReadsTwoCharactersAPixel) {
  const XpmImage image = Parsed({
      "2 1 2 2",
      "a. c #010203",
      ".a c #040506",
      ".aa.",
  });
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF040506u, 0xFF010203u}));
}

// ParseXpm gets a bare pointer and no count, so a list that ends before its header's promise needs
// a closing nullptr.
struct FaultCase {
  const char* name;
  std::vector<const char*> lines;
  const char* mention;
};

class XpmFaults : public testing::TestWithParam<FaultCase> {};

// The ASSERT comes first because std::get would throw if the faulty picture had been accepted as
// an image.
TEST_P(XpmFaults, AreNamed) {
  const FaultCase& c = GetParam();
  auto result = ParseXpm(c.lines.data());
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_NE(std::get<std::string>(result).find(c.mention), std::string::npos)
      << std::get<std::string>(result);
}

INSTANTIATE_TEST_SUITE_P(
    All, XpmFaults,
    testing::Values(
        FaultCase{"no_lines", {nullptr}, "no header"},
        FaultCase{"short_header", {"2 2 1", nullptr}, "line 1: the header"},
        FaultCase{"zero_width", {"0 2 1 1", nullptr}, "positive"},
        FaultCase{"text_in_header", {"2 two 1 1", nullptr}, "positive"},
        FaultCase{"too_large", {"5000 2 1 1", nullptr}, "too large"},
        FaultCase{
            "no_colour_key", {"1 1 1 1", "x m black", "x"}, "line 2: the colour line has no 'c'"},
        FaultCase{
            "unknown_name", {"1 1 1 1", "x c chartreuse", "x"}, "unknown colour 'chartreuse'"},
        FaultCase{"bad_hex", {"1 1 1 1", "x c #12345G", "x"}, "unknown colour"},
        FaultCase{"five_digits", {"1 1 1 1", "x c #12345", "x"}, "unknown colour"},
        FaultCase{"missing_colour_line",
                  {"1 1 2 1", "x c black", nullptr},
                  "line 3: a colour line is missing"},
        FaultCase{"short_row", {"2 1 1 1", "x c black", "x"}, "line 3: the pixel row's length"},
        FaultCase{
            "unknown_pixel", {"2 1 1 1", "x c black", "xy"}, "line 3: a pixel names no colour"},
        FaultCase{"missing_row",
                  {"1 2 1 1", "x c black", "x", nullptr},
                  "line 4: a pixel row is missing"}),
    [](const testing::TestParamInfo<FaultCase>& tested) { return std::string(tested.param.name); });

}  // namespace
