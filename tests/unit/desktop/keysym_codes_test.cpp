// Key symbols to virtual keys: both Enter keys are Return, letters of either
// case their capitals, and the runs (digits, keypad digits, F1 to F24) start
// and end where they should.
#include "platform/desktop/keysym_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeysymCase {
  std::string name;
  std::uint32_t keysym;
  std::optional<Word> key;
};

class KeysymCodesTest : public testing::TestWithParam<KeysymCase> {};

TEST_P(KeysymCodesTest, GivesTheVirtualKey) {
  EXPECT_EQ(VirtualKeyForKeysym(GetParam().keysym), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysymCodesTest,
    testing::Values(KeysymCase{"Return", 0xff0d, VK_RETURN},
                    KeysymCase{"KeypadEnter", 0xff8d, VK_RETURN},
                    KeysymCase{"Escape", 0xff1b, VK_ESCAPE}, KeysymCase{"Space", 0x20, VK_SPACE},
                    KeysymCase{"SmallA", 'a', Word{'A'}}, KeysymCase{"SmallZ", 'z', Word{'Z'}},
                    KeysymCase{"CapitalQ", 'Q', Word{'Q'}}, KeysymCase{"Digit0", '0', Word{'0'}},
                    KeysymCase{"Digit9", '9', Word{'9'}}, KeysymCase{"Keypad0", 0xffb0, Word{96}},
                    KeysymCase{"Keypad9", 0xffb9, Word{105}}, KeysymCase{"F1", 0xffbe, Word{112}},
                    KeysymCase{"F24", 0xffd5, Word{135}}, KeysymCase{"ShiftTab", 0xfe20, Word{9}},
                    KeysymCase{"Delete", 0xffff, Word{46}},
                    KeysymCase{"VolumeDownHasNone", 0x1008ff11, std::nullopt},
                    KeysymCase{"AcuteAccentHasNone", 0xb4, std::nullopt}),
    [](const testing::TestParamInfo<KeysymCase>& tested) { return tested.param.name; });

}  // namespace
