// What the desktop window system does through Xlib itself, under SDL's
// "x11" video driver only (callers check the driver's name, so nothing here
// runs, or needs an X server, under Wayland).
#pragma once

#include <SDL_video.h>

#include <chrono>
#include <optional>

#include "platform/components/types.h"

// From now on, a lost connection to the X server ends the program at once
// with a message and status 1, instead of leaving it to whatever state the
// libraries are in; and a failed request does not end it (as Xlib's default
// handler would):
// a request about a window that has just gone is a race between two
// connections and is ignored, any other error is reported on stderr.
void InstallDisplayErrorHandlers();

// A host's window may be destroyed by its host at any moment, and requests
// about it are then refused until we hear of it: those refusals are not
// reported either.
void IgnoreErrorsAboutHostWindow(unsigned long window);

// Sleeps until SDL's connection to the X server, the one `window` is on, has
// something to read, `descriptor` (if not -1) is readable, a signal comes,
// or `milliseconds` pass (never, when negative). SDL's own wait sleeps again
// after a signal; this one is for after SDL has taken every event it had,
// so that nothing is left waiting in Xlib's queue.
void WaitForDisplay(SDL_Window* window, int milliseconds, int descriptor);

// The frame the window manager will put round `window`, asked for before the
// window is first shown; nothing if the manager does not support the
// question or does not answer within `wait`.
std::optional<TFrameExtents> AskFrameExtents(SDL_Window* window, std::chrono::milliseconds wait);
