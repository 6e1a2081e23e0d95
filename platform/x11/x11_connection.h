// The program's one connection to the X server (xcb): opening it, the atoms
// it needs, the visuals and pixmap formats of its screens, and the events
// that came while it waited for something else. Every X window system call
// of the program goes through this connection; nothing else opens one.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/x11/pixel_layout.h"

struct FreeDeleter {
  void operator()(void* pointer) const;
};
// A reply or event from xcb, which the caller frees.
template <class T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;
using XcbEvent = XcbPointer<xcb_generic_event_t>;

// What presenting into a drawable of some visual needs to know.
struct DrawableFormat {
  std::uint8_t depth = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t scanlinePad = 0;  // bits
  PixelLayout layout;
};

class X11Connection {
 public:
  // Connects to the display DISPLAY names; throws std::runtime_error saying
  // why it cannot.
  static std::unique_ptr<X11Connection> Open();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* Get() const { return connection_; }
  const xcb_screen_t& DefaultScreen() const { return *screen_; }
  // The screen whose root window is `root`, or null.
  const xcb_screen_t* ScreenOf(xcb_window_t root) const;
  int Descriptor() const { return xcb_get_file_descriptor(connection_); }
  // Over a local socket, which can carry file descriptors to the server.
  bool Local() const { return local_; }
  bool Broken() const { return xcb_connection_has_error(connection_) != 0; }

  // The atom named `name`, asked for once.
  xcb_atom_t Atom(const char* name);

  // The layout of `visual` (which must be TrueColor, 15 bits deep or more)
  // on the screen `screen`; nothing where it has none we can draw in.
  std::optional<DrawableFormat> FormatOf(const xcb_screen_t& screen, xcb_visualid_t visual) const;
  // A visual of `screen` to draw our own window in: its root visual if we
  // can, else its deepest usable TrueColor visual up to 24 bits; nothing
  // when it has none.
  std::optional<xcb_visualid_t> DrawingVisual(const xcb_screen_t& screen) const;

  // The next event: those set aside first, then what has come, without
  // waiting. Null when none is there.
  XcbEvent NextEvent();
  // Whether an event is there to take without reading the connection.
  bool EventQueued();
  // Whether an event set aside, not yet taken, satisfies `test`.
  bool SetAsideAny(const std::function<bool(const xcb_generic_event_t&)>& test) const;
  // Keeps `event` for NextEvent(), after those already kept.
  void SetAside(XcbEvent event) { setAside_.push_back(std::move(event)); }
  // Sends what is buffered and waits until the server has handled it;
  // false when the connection is lost.
  bool RoundTrip();

 private:
  X11Connection(xcb_connection_t* connection, int screenNumber);

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_ = nullptr;
  bool local_ = false;
  std::deque<XcbEvent> setAside_;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

// The 32-bit items of `property` on `window` of `type`, at most `count`.
std::optional<std::basic_string<std::uint32_t>> ReadCardinals(X11Connection& connection,
                                                              xcb_window_t window,
                                                              xcb_atom_t property, xcb_atom_t type,
                                                              std::uint32_t count);
