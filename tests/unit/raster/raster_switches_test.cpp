// Tests of reading a list of switches to turn off: each name turns off its
// own switch and no other, spaces and an empty list are allowed, and any
// name not known rejects the whole list.
#include "platform/raster/raster_switches.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ListCase {
  const char* name;
  const char* list;
  std::optional<RasterSwitches> expected;
};

RasterSwitches Off(bool RasterSwitches::*a, bool RasterSwitches::*b = nullptr) {
  RasterSwitches switches;
  switches.*a = false;
  if (b != nullptr) switches.*b = false;
  return switches;
}

class SwitchList : public testing::TestWithParam<ListCase> {};

TEST_P(SwitchList, TurnsOffTheNamedSwitches) {
  EXPECT_EQ(SwitchesOff(GetParam().list), GetParam().expected) << "\"" << GetParam().list << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SwitchList,
    testing::Values(ListCase{"Empty", "", RasterSwitches{}},
                    ListCase{"Spaces", "  ", RasterSwitches{}},
                    ListCase{"HeldLines", "held-lines", Off(&RasterSwitches::heldLines)},
                    ListCase{"Merging", "merging", Off(&RasterSwitches::merging)},
                    ListCase{"Lanes", "lanes", Off(&RasterSwitches::lanes)},
                    ListCase{"FetchAhead", "fetch-ahead", Off(&RasterSwitches::fetchAhead)},
                    ListCase{"Replay", "replay", Off(&RasterSwitches::replay)},
                    ListCase{"Memo", "memo", Off(&RasterSwitches::trigonometryMemo)},
                    ListCase{"Two", "lanes, memo ",
                             Off(&RasterSwitches::lanes, &RasterSwitches::trigonometryMemo)},
                    ListCase{"TrailingComma", "lanes,", Off(&RasterSwitches::lanes)},
                    ListCase{"Unknown", "lanes,wings", std::nullopt},
                    ListCase{"EmptyName", "lanes,,memo", std::nullopt},
                    ListCase{"CaseMatters", "Lanes", std::nullopt},
                    ListCase{"WholeNamesOnly", "lane", std::nullopt}),
    [](const testing::TestParamInfo<ListCase>& param) { return std::string(param.param.name); });

// The struct is nothing but its switches.
constexpr bool RasterSwitches::*kEverySwitch[] = {
    &RasterSwitches::heldLines,  &RasterSwitches::merging, &RasterSwitches::lanes,
    &RasterSwitches::fetchAhead, &RasterSwitches::replay,  &RasterSwitches::trigonometryMemo};
static_assert(sizeof(RasterSwitches) == std::size(kEverySwitch) * sizeof(bool));

// Every name SwitchNames() gives turns off exactly one switch, a different
// one each, so the list the program prints in its error is the whole truth.
TEST(SwitchNames, EachTurnsOffOneSwitchOfItsOwn) {
  std::stringstream names(SwitchNames());
  std::vector<RasterSwitches> seen;
  for (std::string name; std::getline(names, name, ',');) {
    const std::optional<RasterSwitches> off = SwitchesOff(name);
    ASSERT_TRUE(off.has_value()) << name;
    int changed = 0;
    for (bool RasterSwitches::*member : kEverySwitch) changed += !(off.value().*member);
    EXPECT_EQ(changed, 1) << name;
    for (const RasterSwitches& other : seen) EXPECT_NE(other, *off) << name;
    seen.push_back(*off);
  }
  EXPECT_EQ(seen.size(), std::size(kEverySwitch));
}

}  // namespace
