// Looking up the host's window, choosing the events we take on it, and
// watching for its end, through Xlib.
#include "platform/sdl/x11_host_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/sdl/x11_native_window.h"

namespace {

std::string Hex(unsigned long id) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

unsigned long FindHostWindow(const HostWindow& host) {
  // A connection of our own: SDL offers its connection only through a
  // window, and it must not be handed a window that is not there.
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) throw std::runtime_error("cannot open the display to find the host's window");
  if (!host.id) return DefaultRootWindow(display.get());
  XWindowAttributes attributes;
  // A failed request is reported to the error handler, which lets BadWindow
  // pass; the status says it failed.
  if (*host.id == 0 || XGetWindowAttributes(display.get(), *host.id, &attributes) == 0) {
    throw std::runtime_error(host.origin + " " + Hex(*host.id) + " names no window");
  }
  return *host.id;
}

bool TakeHostWindowEvents(SDL_Window* window) {
  const auto native = NativeWindow(window);
  if (!native) throw std::runtime_error("a host's window needs SDL's X11 driver");
  Display* const display = native->display;
  const Window xwindow = native->window;
  // This replaces whatever this connection selected on the window before.
  XSelectInput(display, xwindow, StructureNotifyMask | ExposureMask);

  // SDL takes raw pointer and button events on the root window of every
  // display it opens; a saver has no use for them, and when it draws in the
  // root window they would be input taken on its window.
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
    XIEventMask none{};
    none.deviceid = XIAllMasterDevices;
    none.mask_len = 0;
    none.mask = nullptr;
    XISelectEvents(display, DefaultRootWindow(display), &none, 1);
  }

  // Destroyed before the selection took: no notice will ever come.
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, xwindow, &attributes) != 0;
}

bool IsDestroyOf(const SDL_SysWMmsg& message, unsigned long window) {
  return message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
         message.msg.x11.event.xdestroywindow.window == window;
}
