// SDL keys to virtual key codes, and modifiers to the shift state: both Enter
// keys are Return, the common keys have their usual codes, and keys without
// an obvious code give none.
#include "platform/sdl/key_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// An SDL key and the virtual key it must give; an empty code means the key must give none, which
// is different from a code of 0.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  std::optional<Word> code;
};

// Prints both numbers, since a key's name alone does not show which code a failing row expected.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name << ": SDL key " << c.key << " gives ";
  if (c.code) {
    *out << "virtual key " << *c.code;
  } else {
    *out << "no virtual key";
  }
}

// Shared by the three tables below. The text becomes part of the test's name, so it must be
// letters, digits or underscores and unique within its table.
std::string KeyName(const testing::TestParamInfo<KeyCase>& tested) { return tested.param.name; }

class KeyMapping : public testing::TestWithParam<KeyCase> {};

// Compares the optionals themselves, so a key that gives a code where none is expected fails just
// as a wrong code does, with no need to look inside first.
TEST_P(KeyMapping, GivesTheVirtualKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyFor(c.key), c.code) << "SDL key " << c.key;
}

// SDL has three separate key codes for Enter, and all three must end up as 13, so that code
// handling Return needs to know one value only.
INSTANTIATE_TEST_SUITE_P(Enter, KeyMapping,
                         testing::Values(KeyCase{"Return", SDLK_RETURN, 13},
                                         KeyCase{"KeypadEnter", SDLK_KP_ENTER, 13},
                                         KeyCase{"Return2", SDLK_RETURN2, 13}),
                         KeyName);

// The rows sit where a simple offset would go wrong. SDL numbers letters by their small form, so
// SDLK_a is 97 and must become 65. F1 to F24 run from 112 to 135 without a gap, but SDL's own
// codes jump between F12 and F13. SDL puts keypad 0 after keypad 9, whereas here 0 is 96 and 9 is
// 105. Left and right modifier keys share one code.
INSTANTIATE_TEST_SUITE_P(
    Common, KeyMapping,
    testing::Values(KeyCase{"Escape", SDLK_ESCAPE, 27}, KeyCase{"Space", SDLK_SPACE, 32},
                    KeyCase{"Backspace", SDLK_BACKSPACE, 8}, KeyCase{"Tab", SDLK_TAB, 9},
                    KeyCase{"A", SDLK_a, 'A'}, KeyCase{"M", SDLK_m, 'M'}, KeyCase{"Z", SDLK_z, 'Z'},
                    KeyCase{"Digit0", SDLK_0, '0'}, KeyCase{"Digit9", SDLK_9, '9'},
                    KeyCase{"F1", SDLK_F1, 112}, KeyCase{"F12", SDLK_F12, 123},
                    KeyCase{"F13", SDLK_F13, 124}, KeyCase{"F24", SDLK_F24, 135},
                    KeyCase{"Left", SDLK_LEFT, 37}, KeyCase{"Down", SDLK_DOWN, 40},
                    KeyCase{"Home", SDLK_HOME, 36}, KeyCase{"Delete", SDLK_DELETE, 46},
                    KeyCase{"LeftShift", SDLK_LSHIFT, 16}, KeyCase{"RightCtrl", SDLK_RCTRL, 17},
                    KeyCase{"LeftAlt", SDLK_LALT, 18}, KeyCase{"Keypad0", SDLK_KP_0, 96},
                    KeyCase{"Keypad9", SDLK_KP_9, 105}, KeyCase{"KeypadMinus", SDLK_KP_MINUS, 109},
                    KeyCase{"Semicolon", SDLK_SEMICOLON, 186}, KeyCase{"Quote", SDLK_QUOTE, 222},
                    KeyCase{"Backquote", SDLK_BACKQUOTE, 192}),
    KeyName);

// Keys without a counterpart must give nothing, not their SDL number. SDLK_z + 1 shows why: it is
// 123, the virtual key of F12 in the table above, so a range check one too wide or a value passed
// through would invent a key press.
INSTANTIATE_TEST_SUITE_P(
    Unmapped, KeyMapping,
    testing::Values(KeyCase{"Unknown", SDLK_UNKNOWN, std::nullopt},
                    KeyCase{"AudioPlay", SDLK_AUDIOPLAY, std::nullopt},
                    KeyCase{"BrightnessUp", SDLK_BRIGHTNESSUP, std::nullopt},
                    // Next to the letters in SDL's numbering, but not a letter.
                    KeyCase{"AfterZ", SDLK_z + 1, std::nullopt}),
    KeyName);

// SDL's modifier bits and the three flags they must turn into. The flags are independent, so
// several may be true at once.
struct ModifierCase {
  const char* name;
  Uint16 modifiers;
  bool shift, ctrl, alt;
};

// The bits are shown in hexadecimal, where single flags are easy to pick out. std::dec puts the
// stream back, as gtest goes on using it.
void PrintTo(const ModifierCase& c, std::ostream* out) {
  *out << c.name << ": SDL modifiers 0x" << std::hex << c.modifiers << std::dec << " give"
       << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "")
       << (c.shift || c.ctrl || c.alt ? "" : " no shift state");
}

class Modifiers : public testing::TestWithParam<ModifierCase> {};

// Each flag is checked by itself with EXPECT, so one run shows every flag that is wrong.
TEST_P(Modifiers, GiveTheShiftState) {
  const ModifierCase& c = GetParam();
  const TShiftState state = ShiftStateFor(c.modifiers);
  EXPECT_EQ(state.shift, c.shift);
  EXPECT_EQ(state.ctrl, c.ctrl);
  EXPECT_EQ(state.alt, c.alt);
}

// Left and right have bits of their own, and either one is enough. The combined row mixes the
// sides, so testing for equality with a single bit would fail it. Lock bits stay set while a lock
// is on, so letting them through would alter ordinary key presses.
INSTANTIATE_TEST_SUITE_P(
    All, Modifiers,
    testing::Values(ModifierCase{"None", KMOD_NONE, false, false, false},
                    ModifierCase{"LeftShift", KMOD_LSHIFT, true, false, false},
                    ModifierCase{"RightShift", KMOD_RSHIFT, true, false, false},
                    ModifierCase{"LeftCtrl", KMOD_LCTRL, false, true, false},
                    ModifierCase{"RightCtrl", KMOD_RCTRL, false, true, false},
                    ModifierCase{"LeftAlt", KMOD_LALT, false, false, true},
                    ModifierCase{"RightAlt", KMOD_RALT, false, false, true},
                    ModifierCase{"ShiftCtrlAlt", KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, true, true,
                                 true},
                    // Lock keys are not modifiers of a key press.
                    ModifierCase{"Locks", KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, false, false, false}),
    [](const testing::TestParamInfo<ModifierCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
