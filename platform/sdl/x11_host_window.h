// A screen saver host's X window, which SDL draws in as a foreign window.
// The window is the host's: we look it up, take the two kinds of events that
// drawing in it needs (a new size and exposure) and nothing else, so no key
// or mouse input and nothing a host may hold alone (a second listener for
// button presses is refused with an error), and notice when the host
// destroys it.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include "platform/saver/saver_options.h"

// The X window `host` names, the root window of the default screen when it
// names none; throws std::runtime_error saying so when the display cannot
// be opened or the ID names no window.
unsigned long FindHostWindow(const HostWindow& host);

// Takes structure and exposure events on `window`, SDL's foreign window, and
// no others; SDL's raw pointer and button events on the root window go too.
// False when the X window has gone already.
bool TakeHostWindowEvents(SDL_Window* window);

// Whether SDL's system message `message` says that the X window `window` was
// destroyed.
bool IsDestroyOf(const SDL_SysWMmsg& message, unsigned long window);
