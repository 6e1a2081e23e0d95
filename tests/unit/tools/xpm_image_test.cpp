// XPM reading: the image's size and pixels for each kind of colour value and
// for one and two characters a pixel, and one line naming each fault.
#include "tools/xpm_image.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds ParseXpm small images written as arrays of lines: header, colour lines, then pixel rows.
// Good images go through Parsed, which turns an exception into a test failure and an empty image,
// so the comparisons after it still run. Faulty images come from a table, each with a fragment the
// error message must contain. Only a pointer to the lines is passed, never their count, so the
// header or a closing null has to tell the reader where to stop.
XpmImage Parsed(const std::vector<const char*>& lines) {
  try {
    return ParseXpm(lines.data());
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << error.what();
    return {};
  }
}

TEST(Xpm, ReadsEachKindOfColour) {
  // The header gives width 3, height 2, five colours and one character a pixel. None becomes 0,
  // fully transparent, while the others get FF as their top byte. In the last colour line the
  // first s is the pixel's character and the second a key whose value is passed over; #0f8 doubles
  // each digit to 00FF88.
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

TEST(Xpm, ReadsTwoCharactersAPixel) {
  // The row is cut into pairs, ".a" then "a.", so the second colour comes first. The two codes
  // share their characters, and only the order within a pair tells them apart.
  const XpmImage image = Parsed({
      "2 1 2 2",
      "a. c #010203",
      ".a c #040506",
      ".aa.",
  });
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF040506u, 0xFF010203u}));
}

struct FaultCase {
  const char* name;
  // Ends in a null where the reader is meant to run out of lines.
  std::vector<const char*> lines;
  const char* mention;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name << ":";
  for (const char* line : c.lines) {
    // Streaming a null character pointer is undefined, so the closing null ends the loop.
    if (line == nullptr) break;
    *out << " \"" << line << "\"";
  }
  *out << " mentions \"" << c.mention << "\"";
}

class XpmFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(XpmFaults, AreNamed) {
  const FaultCase& c = GetParam();
  EXPECT_THROW(
      {
        try {
          ParseXpm(c.lines.data());
        } catch (const std::runtime_error& error) {
          const std::string problem = error.what();
          EXPECT_NE(problem.find(c.mention), std::string::npos) << problem;
          throw;
        }
      },
      std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(
    All, XpmFaults,
    testing::Values(
        FaultCase{"NoLines", {nullptr}, "no header"},
        FaultCase{"ShortHeader", {"2 2 1", nullptr}, "line 1: the header"},
        FaultCase{"ZeroWidth", {"0 2 1 1", nullptr}, "positive"},
        FaultCase{"TextInHeader", {"2 two 1 1", nullptr}, "positive"},
        FaultCase{"TooLarge", {"5000 2 1 1", nullptr}, "too large"},
        FaultCase{
            "NoColourKey", {"1 1 1 1", "x m black", "x"}, "line 2: the colour line has no 'c'"},
        FaultCase{"UnknownName", {"1 1 1 1", "x c chartreuse", "x"}, "unknown colour 'chartreuse'"},
        FaultCase{"BadHex", {"1 1 1 1", "x c #12345G", "x"}, "unknown colour"},
        FaultCase{"FiveDigits", {"1 1 1 1", "x c #12345", "x"}, "unknown colour"},
        FaultCase{"MissingColourLine",
                  {"1 1 2 1", "x c black", nullptr},
                  "line 3: a colour line is missing"},
        FaultCase{"ShortRow", {"2 1 1 1", "x c black", "x"}, "line 3: the pixel row's length"},
        FaultCase{
            "UnknownPixel", {"2 1 1 1", "x c black", "xy"}, "line 3: a pixel names no colour"},
        FaultCase{"MissingRow",
                  {"1 2 1 1", "x c black", "x", nullptr},
                  "line 4: a pixel row is missing"}),
    [](const testing::TestParamInfo<FaultCase>& tested) { return std::string(tested.param.name); });

}  // namespace
