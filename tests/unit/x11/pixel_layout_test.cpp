// The surface's 0x00RRGGBB pixels in each TrueColor layout: channels cut to
// their top bits at depth 15 and 16, widened with their own bits repeated at
// depth 30 (white stays white), the alpha of a 32-bit visual set, both byte
// orders; and the layouts that cannot be drawn in.
#include "platform/x11/pixel_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
  std::string name;
  std::uint32_t red, green, blue;
  int depth, bitsPerPixel;
  bool msbFirst;
  std::uint32_t rgb;
  std::vector<std::uint8_t> bytes;  // one pixel, as the server takes it
  bool surfaceLayout;
};

class PixelLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PixelLayoutTest, WritesThePixelAsTheVisualHoldsIt) {
  const LayoutCase& c = GetParam();
  const auto layout = PixelLayout::For(c.red, c.green, c.blue, c.depth, c.bitsPerPixel, c.msbFirst);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->IsSurfaceLayout(), c.surfaceLayout);
  ASSERT_EQ(static_cast<std::size_t>(layout->BytesPerPixel()), c.bytes.size());
  // The pixel at (1, 1) of a 3 x 2 surface, written where its rectangle's
  // corner goes, with the bytes round it untouched.
  const std::uint32_t surface[6] = {1, 2, 3, 4, c.rgb, 6};
  std::vector<std::uint8_t> target(c.bytes.size() + 2, 0xEE);
  layout->Convert(surface, 3, {1, 1, 2, 2}, target.data() + 1, 16);
  EXPECT_EQ(std::vector<std::uint8_t>(target.begin() + 1, target.end() - 1), c.bytes);
  EXPECT_EQ(target.front(), 0xEE);
  EXPECT_EQ(target.back(), 0xEE);
}

// A table: a row a visual.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Visuals, PixelLayoutTest,
    testing::Values(
        LayoutCase{"Depth24IsTheSurfacesOwn", 0xFF0000, 0xFF00, 0xFF, 24, 32, false, 0x123456,
                   {0x56, 0x34, 0x12, 0x00}, true},
        LayoutCase{"Depth24BigEndian", 0xFF0000, 0xFF00, 0xFF, 24, 32, true, 0x123456,
                   {0x00, 0x12, 0x34, 0x56}, false},
        LayoutCase{"Depth24Packed", 0xFF0000, 0xFF00, 0xFF, 24, 24, false, 0x123456,
                   {0x56, 0x34, 0x12}, false},
        LayoutCase{"Depth24Bgr", 0xFF, 0xFF00, 0xFF0000, 24, 32, false, 0x123456,
                   {0x12, 0x34, 0x56, 0x00}, false},
        LayoutCase{"Depth32IsOpaque", 0xFF0000, 0xFF00, 0xFF, 32, 32, false, 0x123456,
                   {0x56, 0x34, 0x12, 0xFF}, false},
        // 5-6-5: 0xF8 -> 31, 0xFC -> 63, 0x07 -> 0 (the top bits only).
        LayoutCase{"Depth16White", 0xF800, 0x7E0, 0x1F, 16, 16, false, 0xFFFFFF, {0xFF, 0xFF}, false},
        LayoutCase{"Depth16TopBits", 0xF800, 0x7E0, 0x1F, 16, 16, false, 0xF8FC07,
                   {0xE0, 0xFF}, false},
        // 0x08 -> red 1, 0x04 -> green 1: 0x0820, most significant byte first.
        LayoutCase{"Depth16BigEndian", 0xF800, 0x7E0, 0x1F, 16, 16, true, 0x080400,
                   {0x08, 0x20}, false},
        LayoutCase{"Depth15", 0x7C00, 0x3E0, 0x1F, 15, 16, false, 0xFF0008, {0x01, 0x7C}, false},
        // 10-10-10: 0xFF -> 0x3FF, 0x80 -> 0x202, 0x01 -> 0x004.
        LayoutCase{"Depth30White", 0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false, 0xFFFFFF,
                   {0xFF, 0xFF, 0xFF, 0x3F}, false},
        LayoutCase{"Depth30RepeatsBits", 0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false, 0x018000,
                   {0x00, 0x08, 0x48, 0x00}, false}),
    [](const testing::TestParamInfo<LayoutCase>& tested) { return tested.param.name; });
// clang-format on

struct RefusedCase {
  std::string name;
  std::uint32_t red, green, blue;
  int depth, bitsPerPixel;
};

class RefusedLayoutTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLayoutTest, HasNoLayout) {
  const RefusedCase& c = GetParam();
  EXPECT_FALSE(
      PixelLayout::For(c.red, c.green, c.blue, c.depth, c.bitsPerPixel, false).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, RefusedLayoutTest,
    testing::Values(RefusedCase{"EightBitsAPixel", 0xE0, 0x1C, 0x3, 8, 8},
                    RefusedCase{"ChannelInTwoRuns", 0xF0F000, 0xF00, 0xF, 24, 32},
                    RefusedCase{"ChannelsOverlap", 0xFF0000, 0xFFFF00, 0xFF, 24, 32},
                    RefusedCase{"NoBlue", 0xFF0000, 0xFF00, 0, 24, 32},
                    RefusedCase{"ChannelWiderThanSixteen", 0x1FFFF, 0x20000, 0x40000, 24, 32},
                    RefusedCase{"ChannelBeyondTheDepth", 0xFF000000, 0xFF00, 0xFF, 24, 32},
                    RefusedCase{"DepthBeyondThePixel", 0xF800, 0x7E0, 0x1F, 24, 16}),
    [](const testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

}  // namespace
