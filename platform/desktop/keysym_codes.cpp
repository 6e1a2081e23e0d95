// The key table, by the symbols' numbers.
#include "platform/desktop/keysym_codes.h"

#include <array>

namespace {

struct KeyPair {
  std::uint32_t keysym;
  Word code;
};

constexpr auto kKeys = std::to_array<KeyPair>({
    {0xff08, 8},    // BackSpace
    {0xff09, 9},    // Tab
    {0xfe20, 9},    // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 12},   // Clear
    {0xff9d, 12},   // KP_Begin
    {0xff0d, 13},   // Return
    {0xff8d, 13},   // KP_Enter
    {0xffe1, 16},   // Shift_L
    {0xffe2, 16},   // Shift_R
    {0xffe3, 17},   // Control_L
    {0xffe4, 17},   // Control_R
    {0xffe9, 18},   // Alt_L
    {0xffea, 18},   // Alt_R
    {0xff13, 19},   // Pause
    {0xffe5, 20},   // Caps_Lock
    {0xff1b, 27},   // Escape
    {0x0020, 32},   // space
    {0xff55, 33},   // Prior
    {0xff9a, 33},   // KP_Prior
    {0xff56, 34},   // Next
    {0xff9b, 34},   // KP_Next
    {0xff57, 35},   // End
    {0xff9c, 35},   // KP_End
    {0xff50, 36},   // Home
    {0xff95, 36},   // KP_Home
    {0xff51, 37},   // Left
    {0xff96, 37},   // KP_Left
    {0xff52, 38},   // Up
    {0xff97, 38},   // KP_Up
    {0xff53, 39},   // Right
    {0xff98, 39},   // KP_Right
    {0xff54, 40},   // Down
    {0xff99, 40},   // KP_Down
    {0xff61, 44},   // Print
    {0xff63, 45},   // Insert
    {0xff9e, 45},   // KP_Insert
    {0xffff, 46},   // Delete
    {0xff9f, 46},   // KP_Delete
    {0xffeb, 91},   // Super_L
    {0xffec, 92},   // Super_R
    {0xff67, 93},   // Menu
    {0xffaa, 106},  // KP_Multiply
    {0xffab, 107},  // KP_Add
    {0xffad, 109},  // KP_Subtract
    {0xffae, 110},  // KP_Decimal
    {0xffaf, 111},  // KP_Divide
    {0xff7f, 144},  // Num_Lock
    {0xff14, 145},  // Scroll_Lock
    {0x003b, 186},  // semicolon
    {0x003d, 187},  // equal
    {0x002c, 188},  // comma
    {0x002d, 189},  // minus
    {0x002e, 190},  // period
    {0x002f, 191},  // slash
    {0x0060, 192},  // grave
    {0x005b, 219},  // bracketleft
    {0x005c, 220},  // backslash
    {0x005d, 221},  // bracketright
    {0x0027, 222},  // apostrophe
});

constexpr std::uint32_t kKeypad0 = 0xffb0;
constexpr std::uint32_t kF1 = 0xffbe;
constexpr std::uint32_t kF24 = 0xffd5;
constexpr Word kVirtualNumpad0 = 96;
constexpr Word kVirtualF1 = 112;

}  // namespace

std::optional<Word> VirtualKeyForKeysym(std::uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<Word>('A' + (keysym - 'a'));
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<Word>(keysym);
  if (keysym >= '0' && keysym <= '9') return static_cast<Word>(keysym);
  if (keysym >= kKeypad0 && keysym <= kKeypad0 + 9)
    return static_cast<Word>(kVirtualNumpad0 + (keysym - kKeypad0));
  if (keysym >= kF1 && keysym <= kF24) return static_cast<Word>(kVirtualF1 + (keysym - kF1));
  for (const KeyPair& pair : kKeys) {
    if (pair.keysym == keysym) return pair.code;
  }
  return std::nullopt;
}
