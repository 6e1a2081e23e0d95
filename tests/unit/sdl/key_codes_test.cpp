// SDL keys to virtual key codes, and modifiers to the shift state: both Enter
// keys are Return, the common keys have their usual codes, and keys without
// an obvious code give none.
#include "platform/sdl/key_codes.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
  SDL_Keycode key;
  std::optional<Word> code;
};

class KeyMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesTheVirtualKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyFor(c.key), c.code) << "SDL key " << c.key;
}

INSTANTIATE_TEST_SUITE_P(Enter, KeyMapping,
                         testing::Values(KeyCase{SDLK_RETURN, 13}, KeyCase{SDLK_KP_ENTER, 13},
                                         KeyCase{SDLK_RETURN2, 13}));

INSTANTIATE_TEST_SUITE_P(
    Common, KeyMapping,
    testing::Values(KeyCase{SDLK_ESCAPE, 27}, KeyCase{SDLK_SPACE, 32}, KeyCase{SDLK_BACKSPACE, 8},
                    KeyCase{SDLK_TAB, 9}, KeyCase{SDLK_a, 'A'}, KeyCase{SDLK_m, 'M'},
                    KeyCase{SDLK_z, 'Z'}, KeyCase{SDLK_0, '0'}, KeyCase{SDLK_9, '9'},
                    KeyCase{SDLK_F1, 112}, KeyCase{SDLK_F12, 123}, KeyCase{SDLK_F13, 124},
                    KeyCase{SDLK_F24, 135}, KeyCase{SDLK_LEFT, 37}, KeyCase{SDLK_DOWN, 40},
                    KeyCase{SDLK_HOME, 36}, KeyCase{SDLK_DELETE, 46}, KeyCase{SDLK_LSHIFT, 16},
                    KeyCase{SDLK_RCTRL, 17}, KeyCase{SDLK_LALT, 18}, KeyCase{SDLK_KP_0, 96},
                    KeyCase{SDLK_KP_9, 105}, KeyCase{SDLK_KP_MINUS, 109},
                    KeyCase{SDLK_SEMICOLON, 186}, KeyCase{SDLK_QUOTE, 222},
                    KeyCase{SDLK_BACKQUOTE, 192}));

INSTANTIATE_TEST_SUITE_P(
    Unmapped, KeyMapping,
    testing::Values(KeyCase{SDLK_UNKNOWN, std::nullopt}, KeyCase{SDLK_AUDIOPLAY, std::nullopt},
                    KeyCase{SDLK_BRIGHTNESSUP, std::nullopt},
                    // Next to the letters in SDL's numbering, but not a letter.
                    KeyCase{SDLK_z + 1, std::nullopt}));

struct ModifierCase {
  Uint16 modifiers;
  bool shift, ctrl, alt;
};

class Modifiers : public testing::TestWithParam<ModifierCase> {};

TEST_P(Modifiers, GiveTheShiftState) {
  const ModifierCase& c = GetParam();
  const TShiftState state = ShiftStateFor(c.modifiers);
  EXPECT_EQ(state.shift, c.shift);
  EXPECT_EQ(state.ctrl, c.ctrl);
  EXPECT_EQ(state.alt, c.alt);
}

INSTANTIATE_TEST_SUITE_P(
    All, Modifiers,
    testing::Values(
        ModifierCase{KMOD_NONE, false, false, false}, ModifierCase{KMOD_LSHIFT, true, false, false},
        ModifierCase{KMOD_RSHIFT, true, false, false}, ModifierCase{KMOD_LCTRL, false, true, false},
        ModifierCase{KMOD_RCTRL, false, true, false}, ModifierCase{KMOD_LALT, false, false, true},
        ModifierCase{KMOD_RALT, false, false, true},
        ModifierCase{KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, true, true, true},
        // Lock keys are not modifiers of a key press.
        ModifierCase{KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, false, false, false}));

}  // namespace
