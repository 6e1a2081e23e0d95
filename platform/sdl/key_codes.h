// From SDL's key symbols and modifier state to the component layer's virtual
// key codes and shift state. Both Enter keys are the one Return key (13).
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "platform/components/types.h"

// The virtual key code of `key`, or nothing for a key without an obvious one.
std::optional<Word> VirtualKeyFor(SDL_Keycode key);

TShiftState ShiftStateFor(Uint16 modifiers);
