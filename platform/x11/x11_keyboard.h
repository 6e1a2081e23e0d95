// The keyboard as the X server maps it: each key's symbols, read once and
// again whenever the server says the mapping changed, so that a key press
// becomes the component layer's virtual key and shift state.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/components/types.h"
#include "platform/x11/x11_connection.h"

class X11Keyboard {
 public:
  explicit X11Keyboard(X11Connection& connection) : connection_(connection) {}

  // Reads the server's mapping (at first use, and after a MappingNotify).
  void Refresh();
  // The virtual key of the key with code `keycode`, by the first symbol on
  // it (the key as pressed without modifiers); nothing for a key without one.
  std::optional<Word> VirtualKey(xcb_keycode_t keycode);

 private:
  X11Connection& connection_;
  bool read_ = false;
  xcb_keycode_t firstKeycode_ = 0;
  int symbolsPerKey_ = 0;
  std::vector<xcb_keysym_t> symbols_;
};

// Shift, Ctrl and Alt (the first modifier, as X servers map it) from the
// modifier state of a key event.
TShiftState ShiftStateForX11(std::uint16_t state);
