// The program's icon: a 32 x 32 picture in at most 16 colours that the XPM
// reader of the build can read.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "app/pelimor.xpm"
#include "tools/xpm_image.h"

namespace {

TEST(Xpm, TheProgramsIconIs32By32InAtMost16Colours) {
  // A reading that fails throws, and the test reports its message.
  const XpmImage icon = ParseXpm(pelimor_xpm);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.pixels.size(), 32u * 32u);
  const std::set<std::uint32_t> colours(icon.pixels.begin(), icon.pixels.end());
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GE(colours.size(), 2u) << "a one-colour icon shows nothing";
}

}  // namespace
