// The seat's listeners and the keyboard map.
#include "platform/wayland/seat_input.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/desktop/keysym_codes.h"

// Follows a seat's keyboard and pointer and turns their events into two handler calls,
// pointerActivity and keyPressed. The static functions here fill libwayland's callback tables and
// find their SeatInput through the data pointer. Capabilities decide which devices exist; a
// keyboard then sends a keymap and modifier updates, which make up the xkb state that Key() reads
// to name a key and its modifiers.
struct SeatInput::Listeners {
  static SeatInput& Of(void* data) { return *static_cast<SeatInput*>(data); }

  static void Capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    Of(data).Capabilities(capabilities);
  }
  static void Name(void*, wl_seat*, const char*) {}

  static void Keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    Of(data).Keymap(format, fd, size);
  }
  // Unused events still need an entry, because libwayland aborts when an event meets a null one.
  static void Enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void Leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                  std::uint32_t state) {
    Of(data).Key(key, state);
  }
  static void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                        std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    SeatInput& self = Of(data);
    // Without a keymap there is no state to update. Wayland sends a single layout group, which
    // goes in as the locked layout, with the depressed and latched layouts left at zero.
    if (self.state_ != nullptr)
      xkb_state_update_mask(self.state_, depressed, latched, locked, 0, 0, group);
  }
  static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static void PointerEnter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
  }
  static void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
  static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {
    Of(data).handlers_.pointerActivity();
  }
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t state) {
    // A release is not counted, so letting go of a button already held does nothing.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Of(data).handlers_.pointerActivity();
  }
  static void Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    Of(data).handlers_.pointerActivity();
  }
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
};

SeatInput::SeatInput(wl_display* display, wl_seat* seat, wl_event_queue* queue, bool withPointer,
                     Handlers handlers)
    : seat_(seat), queue_(queue), withPointer_(withPointer), handlers_(std::move(handlers)) {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // Without a seat the object stays idle: no listener is added and no handler is ever called.
  if (seat_ == nullptr) return;
  static const wl_seat_listener listener = {Listeners::Capabilities, Listeners::Name};
  wl_seat_add_listener(seat_, &listener, this);
  // Listeners can run inside this call, before the constructor returns, so context_ and the
  // members they use must be set by now.
  wl_display_roundtrip(display);
}

SeatInput::~SeatInput() {
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  // The xkb unref functions accept null, so a keymap that never came needs no test.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// The event carries the full set of capabilities, not a change, and may come again at any time. A
// device is therefore made only when it is newly there and destroyed only when it has gone; one
// that stays is left alone.
void SeatInput::Capabilities(std::uint32_t capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && keyboard_ == nullptr) {
    static const wl_keyboard_listener listener = {Listeners::Keymap,    Listeners::Enter,
                                                  Listeners::Leave,     Listeners::Key,
                                                  Listeners::Modifiers, Listeners::RepeatInfo};
    keyboard_ = wl_seat_get_keyboard(seat_);
    // A new proxy inherits the seat's queue, so a separate queue has to be set on the keyboard
    // itself.
    if (queue_ != nullptr) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(keyboard_), queue_);
    wl_keyboard_add_listener(keyboard_, &listener, this);
  } else if (!keyboard && keyboard_ != nullptr) {
    wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
  }
  // Without withPointer_ no pointer is ever requested, and so pointerActivity is never called.
  const bool pointer = withPointer_ && (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (pointer && pointer_ == nullptr) {
    static const wl_pointer_listener listener = {Listeners::PointerEnter, Listeners::PointerLeave,
                                                 Listeners::Motion,       Listeners::Button,
                                                 Listeners::Axis,         Listeners::Frame,
                                                 Listeners::AxisSource,   Listeners::AxisStop,
                                                 Listeners::AxisDiscrete, Listeners::AxisValue120};
    pointer_ = wl_seat_get_pointer(seat_);
    if (queue_ != nullptr) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(pointer_), queue_);
    wl_pointer_add_listener(pointer_, &listener, this);
  } else if (!pointer && pointer_ != nullptr) {
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
  }
}

void SeatInput::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
  // The descriptor is ours once the event arrives, so every path closes it.
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || context_ == nullptr) {
    close(fd);
    return;
  }
  // The mapping outlives the descriptor, which can be closed at once. It is private because newer
  // versions of the protocol require that.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(context_, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  // The old map and state are replaced only once the new text has compiled; a bad keymap leaves
  // the previous one in use.
  if (keymap == nullptr) return;
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  // A new state has no modifiers active until the next modifiers event.
  state_ = xkb_state_new(keymap_);
}

void SeatInput::Key(std::uint32_t key, std::uint32_t state) {
  // Only presses are reported. Repeating a held key is left to clients in Wayland and is not done
  // here, so holding one gives a single call.
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  std::optional<Word> code;
  TShiftState shift;
  if (state_ != nullptr) {
    // Evdev numbers keys 8 below the keyboard map's key codes.
    const xkb_keycode_t keycode = key + 8;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the symbol without Shift, so a key gives the same code whether or not Shift is
    // held; Shift is reported apart. With several symbols the first counts, and with none the code
    // stays empty.
    if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &symbols) > 0)
      code = VirtualKeyForKeysym(symbols[0]);
    const auto active = [this](const char* modifier) {
      // The result is 1 for active, 0 for inactive and -1 for a name the keymap lacks, so the
      // comparison turns a missing modifier into false.
      return xkb_state_mod_name_is_active(state_, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    shift.shift = active(XKB_MOD_NAME_SHIFT);
    shift.ctrl = active(XKB_MOD_NAME_CTRL);
    shift.alt = active(XKB_MOD_NAME_ALT);
  }
  // Called even when no code was found or no keymap has arrived, so the handler hears of every
  // press and must accept an empty code.
  handlers_.keyPressed(code, shift);
}
