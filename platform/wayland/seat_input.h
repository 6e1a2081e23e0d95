// The seat's keyboard and pointer, for the program's windows: key presses
// become virtual key codes with the shift state (through the keyboard map
// the compositor sends, read with xkbcommon), and the pointer's motion,
// buttons and wheel are reported as activity, which only the overlay looks
// at. Keys held when a surface gains the keyboard are not presses, nor is
// the pointer entering a surface: only what the person does from then on.
// Keys do not repeat: nothing here acts on a held key.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/components/types.h"

struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_pointer;
struct wl_seat;

class SeatInput {
 public:
  struct Handlers {
    // A key went down; the key code is nothing for a key without one.
    std::function<void(std::optional<Word> key, TShiftState shift)> keyPressed;
    // The pointer moved, a button went down or the wheel turned.
    std::function<void()> pointerActivity;
  };

  // Takes the seat (bound for it, and destroyed with it) and its keyboard
  // and, with `withPointer`, its pointer, as the seat offers them; what the
  // seat offers is known once the compositor has answered (a roundtrip).
  // The keyboard's and pointer's events come on `queue` (null: the main
  // queue).
  SeatInput(wl_display* display, wl_seat* seat, wl_event_queue* queue, bool withPointer,
            Handlers handlers);
  ~SeatInput();
  SeatInput(const SeatInput&) = delete;
  SeatInput& operator=(const SeatInput&) = delete;

 private:
  struct Listeners;

  void Capabilities(std::uint32_t capabilities);
  void Keymap(std::uint32_t format, int fd, std::uint32_t size);
  void Key(std::uint32_t key, std::uint32_t state);

  wl_seat* seat_;
  wl_event_queue* queue_;
  bool withPointer_;
  Handlers handlers_;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};
