// Xlib calls: the connection-loss handler, and asking the window manager for
// the frame it will draw (_NET_REQUEST_FRAME_EXTENTS, which the common
// managers answer).
#include "platform/sdl/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/sdl/x11_native_window.h"

namespace {

unsigned long hostWindow = 0;

int OnDisplayLost(Display* /*display*/) {
  // Xlib cannot carry on after this; only async-signal-safe calls from here.
  static constexpr char kMessage[] = "pelimor: lost the connection to the display\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

int OnRequestFailed(Display* display, XErrorEvent* error) {
  // SDL wakes its own waiting loop through a second connection, which may
  // still address the window after it has been destroyed on the first.
  if (error->error_code == BadWindow) return 0;
  // Drawing in a host's window that has just gone.
  if (error->error_code == BadDrawable && hostWindow != 0 && error->resourceid == hostWindow) {
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "pelimor: the X server refused a request (major code %d): %s\n",
               static_cast<int>(error->request_code), text);
  return 0;
}

// A property of 32-bit items, at most `count` of them.
template <class Item>
std::optional<std::vector<Item>> ReadProperty(Display* display, Window window, Atom property,
                                              Atom type, long count) {
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, count, False, type,
                                        &actualType, &actualFormat, &items, &bytesAfter, &data);
  if (status != Success || data == nullptr) return std::nullopt;
  std::optional<std::vector<Item>> result;
  if (actualType == type && actualFormat == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const long*>(data);
    result.emplace();
    for (unsigned long i = 0; i < items; ++i) result->push_back(static_cast<Item>(values[i]));
  }
  XFree(data);
  return result;
}

bool ManagerSupports(Display* display, Window root, Atom feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const auto atoms = ReadProperty<Atom>(display, root, supported, XA_ATOM, 4096);
  if (!atoms) return false;
  for (const Atom atom : *atoms) {
    if (atom == feature) return true;
  }
  return false;
}

}  // namespace

void InstallDisplayErrorHandlers() {
  XSetIOErrorHandler(OnDisplayLost);
  XSetErrorHandler(OnRequestFailed);
}

void IgnoreErrorsAboutHostWindow(unsigned long window) { hostWindow = window; }

void WaitForDisplay(SDL_Window* window, int milliseconds, int descriptor) {
  const auto native = NativeWindow(window);
  if (!native) return;
  Display* const display = native->display;
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return;
  pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {descriptor, POLLIN, 0}};
  poll(sources, descriptor >= 0 ? 2 : 1, milliseconds);
}

std::optional<TFrameExtents> AskFrameExtents(SDL_Window* window, std::chrono::milliseconds wait) {
  const auto native = NativeWindow(window);
  if (!native) return std::nullopt;
  Display* const display = native->display;
  const Window root = DefaultRootWindow(display);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!ManagerSupports(display, root, request)) return std::nullopt;

  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = native->window;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
  XFlush(display);

  // The answer is a property on our window; reading it directly keeps SDL's
  // event queue out of this.
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    const auto values = ReadProperty<long>(display, native->window, extents, XA_CARDINAL, 4);
    if (values && values->size() == 4) {
      // The property's order is left, right, top, bottom.
      return TFrameExtents{
          static_cast<std::int32_t>((*values)[0]), static_cast<std::int32_t>((*values)[2]),
          static_cast<std::int32_t>((*values)[1]), static_cast<std::int32_t>((*values)[3])};
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
