// Reading the key map and looking keys up in it.
#include "platform/x11/x11_keyboard.h"

#include <cstdlib>

#include "platform/desktop/keysym_codes.h"

// Turns key presses into virtual keys and shift states. Refresh copies the server's whole keysym
// table into symbols_, and VirtualKey, which calls it at first use, looks up a key's first symbol
// there. A failed read still counts as read and leaves the table empty, so lookups give nothing
// until Refresh runs again.
void X11Keyboard::Refresh() {
  xcb_connection_t* const c = connection_.Get();
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), &error));
  std::free(error);
  read_ = true;
  symbols_.clear();
  symbolsPerKey_ = 0;
  if (!reply) return;
  firstKeycode_ = setup->min_keycode;
  symbolsPerKey_ = reply->keysyms_per_keycode;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
  symbols_.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
}

std::optional<Word> X11Keyboard::VirtualKey(xcb_keycode_t keycode) {
  if (!read_) Refresh();
  if (symbolsPerKey_ == 0 || keycode < firstKeycode_) return std::nullopt;
  // Each key has symbolsPerKey_ entries in a row: with first keycode 8 and 7 symbols per key,
  // keycode 38 starts at 30 * 7 = 210.
  const std::size_t at =
      static_cast<std::size_t>(keycode - firstKeycode_) * static_cast<std::size_t>(symbolsPerKey_);
  if (at >= symbols_.size()) return std::nullopt;
  return VirtualKeyForKeysym(symbols_[at]);
}

TShiftState ShiftStateForX11(std::uint16_t state) {
  TShiftState shift;
  shift.shift = (state & XCB_MOD_MASK_SHIFT) != 0;
  shift.ctrl = (state & XCB_MOD_MASK_CONTROL) != 0;
  shift.alt = (state & XCB_MOD_MASK_1) != 0;
  return shift;
}
