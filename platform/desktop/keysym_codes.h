// From a key's symbol, as X servers and xkbcommon number them (the same
// numbers on X11 and Wayland), to the component layer's virtual key code.
// Both Enter keys are the one Return key (13); letters and digits are their
// upper-case character codes, everything else follows the usual virtual key
// numbering.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/components/types.h"

// The virtual key code of the key whose symbol is `keysym`, or nothing for a
// key without an obvious one.
std::optional<Word> VirtualKeyForKeysym(std::uint32_t keysym);
