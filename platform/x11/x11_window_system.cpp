// The X11 window system: the connection, the windows' hosts, and the events
// the message loop hands over. What ends the program from outside is noted
// as soon as it is read, during a pass too: a host's window destroyed (a
// quiet end, status 0), our own window destroyed, an X error or the
// connection lost (one line, status 1). The first X error ends the program,
// so none can repeat into a stream.
#include "platform/x11/x11_window_system.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/application.h"
#include "platform/desktop/message_loop.h"
#include "platform/saver/end_signals.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_window_host.h"

namespace {

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(id));
  return text;
}

// The window a structure or exposure event is about.
xcb_window_t WindowOf(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY:
      return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
    case XCB_EXPOSE:
      return reinterpret_cast<const xcb_expose_event_t&>(event).window;
    default:
      return XCB_WINDOW_NONE;
  }
}

class X11WindowSystem final : public WindowSystem, private DisplayEvents {
 public:
  X11WindowSystem(const WindowIcon& icon, const std::optional<HostWindow>& host);
  ~X11WindowSystem() override;

  WindowHost& CreateHost(TForm& form) override;
  void Run(TApplication& application) override;

 private:
  // DisplayEvents
  int Descriptor() const override { return connection_->Descriptor(); }
  bool DispatchOne(MessageLoop& loop, TApplication& application) override;
  bool PrepareToSleep() override;
  bool EndedFromOutside() const override { return hostWindowGone_ || failure_.has_value(); }

  void AdoptHostWindow(const HostWindow& host);
  // Reads what has come, without waiting, and sets it aside for dispatch,
  // noting at once whatever ends the program. True when it must end now.
  bool TakeIncoming();
  void Note(const xcb_generic_event_t& event);
  void OnError(const xcb_generic_error_t& error);
  void Fail(std::string problem);
  bool WindowExists(xcb_window_t window);
  void Handle(const xcb_generic_event_t& event, MessageLoop& loop, TApplication& application);
  X11WindowHost* HostOf(xcb_window_t window) const;

  std::unique_ptr<X11Connection> connection_;
  WindowIcon icon_;
  X11Keyboard keyboard_;
  // The host's window we draw in, when a screen saver host gave one.
  struct Adopted {
    xcb_window_t window = 0;
    PixelSize size;
    DrawableFormat format;
  };
  std::optional<Adopted> hostWindow_;
  bool hostWindowGone_ = false;
  // Why the program ends with status 1, once something has said so.
  std::optional<std::string> failure_;
  std::vector<std::unique_ptr<X11WindowHost>> hosts_;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

X11WindowSystem::X11WindowSystem(const WindowIcon& icon, const std::optional<HostWindow>& host)
    : connection_(X11Connection::Open()), icon_(icon), keyboard_(*connection_) {
  protocols_ = connection_->Atom("WM_PROTOCOLS");
  deleteWindow_ = connection_->Atom("WM_DELETE_WINDOW");
  if (host) AdoptHostWindow(*host);
}

X11WindowSystem::~X11WindowSystem() { hosts_.clear(); }

void X11WindowSystem::AdoptHostWindow(const HostWindow& host) {
  xcb_connection_t* const c = connection_->Get();
  const xcb_window_t window = host.id ? *host.id : connection_->DefaultScreen().root;
  const std::string named = host.id ? host.origin + " " + Hex(*host.id) : "the root window";
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_get_window_attributes_reply_t> attributes(
      window == XCB_WINDOW_NONE
          ? nullptr
          : xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
  std::free(error);
  if (!attributes) throw std::runtime_error(named + " names no window");
  if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
    throw std::runtime_error(named + " is an input-only window, which cannot be drawn in");
  error = nullptr;
  const XcbPointer<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error));
  std::free(error);
  if (!geometry) throw std::runtime_error(named + " names no window");
  const xcb_screen_t* screen = connection_->ScreenOf(geometry->root);
  const auto format = screen ? connection_->FormatOf(*screen, attributes->visual) : std::nullopt;
  if (!format)
    throw std::runtime_error(named + " has no TrueColor visual of 15 bits or more to draw in");
  // Of the host's window we take a new size, exposure and its end, and
  // nothing else; this replaces only what this connection selected there.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  std::free(xcb_request_check(
      c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &events)));
  hostWindow_ = Adopted{window, {geometry->width, geometry->height}, *format};
  // Destroyed before the selection took: no notice will ever come.
  hostWindowGone_ = !WindowExists(window);
}

WindowHost& X11WindowSystem::CreateHost(TForm& form) {
  auto endCheck = [this] { return TakeIncoming(); };
  if (hostWindow_) {
    return *hosts_.emplace_back(std::make_unique<X11WindowHost>(
        *connection_, form, hostWindow_->window, hostWindow_->size, hostWindow_->format, endCheck));
  }
  return *hosts_.emplace_back(std::make_unique<X11WindowHost>(*connection_, form, icon_, endCheck));
}

void X11WindowSystem::Run(TApplication& application) {
  MessageLoop loop(*this);
  for (const auto& host : hosts_) loop.AddHost(*host);
  loop.Run(application);
  loop.RemoveHosts();
  if (failure_) throw std::runtime_error(*failure_);
}

bool X11WindowSystem::TakeIncoming() {
  while (XcbEvent event{xcb_poll_for_event(connection_->Get())}) {
    Note(*event);
    connection_->SetAside(std::move(event));
  }
  if (connection_->Broken()) Fail("lost the connection to the display");
  return EndedFromOutside();
}

void X11WindowSystem::Note(const xcb_generic_event_t& event) {
  if (event.response_type == 0) {
    OnError(reinterpret_cast<const xcb_generic_error_t&>(event));
    return;
  }
  if ((event.response_type & 0x7F) != XCB_DESTROY_NOTIFY) return;
  const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
  if (hostWindow_ && window == hostWindow_->window) {
    hostWindowGone_ = true;
  } else if (HostOf(window) != nullptr) {
    Fail("the window was destroyed by another program");
  }
}

void X11WindowSystem::OnError(const xcb_generic_error_t& error) {
  if (EndedFromOutside()) return;
  // Requests about a host's window that has just gone fail until we hear of
  // its end; that is the end the host meant, not a fault.
  if (hostWindow_ && !WindowExists(hostWindow_->window)) {
    hostWindowGone_ = true;
    return;
  }
  for (const auto& host : hosts_) {
    if (!host->IsHostWindow() && !WindowExists(host->Window())) {
      Fail("the window was destroyed by another program");
      return;
    }
  }
  Fail("the X server refused a request (request " + std::to_string(error.major_code) + "." +
       std::to_string(error.minor_code) + ", error " + std::to_string(error.error_code) + ")");
}

void X11WindowSystem::Fail(std::string problem) {
  if (!failure_) failure_ = std::move(problem);
}

bool X11WindowSystem::WindowExists(xcb_window_t window) {
  xcb_connection_t* const c = connection_->Get();
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
  std::free(error);
  return reply != nullptr;
}

bool X11WindowSystem::DispatchOne(MessageLoop& loop, TApplication& application) {
  if (TakeIncoming()) return false;
  const XcbEvent event = connection_->NextEvent();
  if (!event) return false;
  Handle(*event, loop, application);
  return true;
}

bool X11WindowSystem::PrepareToSleep() {
  xcb_flush(connection_->Get());
  if (TakeIncoming()) return false;
  return !connection_->EventQueued();
}

void X11WindowSystem::Handle(const xcb_generic_event_t& event, MessageLoop& loop,
                             TApplication& application) {
  const auto type = event.response_type & 0x7F;
  // Only the last of several new sizes or exposures waiting matters: a
  // storm of them is handled once.
  const xcb_window_t about = WindowOf(event);
  if (about != XCB_WINDOW_NONE && connection_->SetAsideAny([&](const xcb_generic_event_t& later) {
        return (later.response_type & 0x7F) == type && WindowOf(later) == about;
      })) {
    return;
  }
  switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (X11WindowHost* host = HostOf(configure.window)) host->OnConfigure(configure);
      break;
    }
    case XCB_EXPOSE:
      if (X11WindowHost* host = HostOf(reinterpret_cast<const xcb_expose_event_t&>(event).window))
        host->OnExpose();
      break;
    case XCB_MAP_NOTIFY:
      if (X11WindowHost* host =
              HostOf(reinterpret_cast<const xcb_map_notify_event_t&>(event).window))
        host->OnMap();
      break;
    case XCB_UNMAP_NOTIFY:
      if (X11WindowHost* host =
              HostOf(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window))
        host->OnUnmap();
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (X11WindowHost* host = HostOf(property.window)) host->OnProperty(property);
      break;
    }
    case XCB_KEY_PRESS: {
      const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
      X11WindowHost* host = HostOf(press.event);
      const auto key = keyboard_.VirtualKey(press.detail);
      if (host == nullptr || !key) break;
      const TShiftState shift = ShiftStateForX11(press.state);
      loop.RunHandler(application, [&] {
        application.Invoke([host, key, shift] { host->Form().KeyDown(*key, shift); });
      });
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
      X11WindowHost* host = HostOf(message.window);
      // The window manager's close: as if the close button was pressed.
      if (host != nullptr && message.type == protocols_ && message.format == 32 &&
          message.data.data32[0] == deleteWindow_) {
        loop.RunHandler(application, [&] { application.Invoke([host] { host->Form().Close(); }); });
      }
      break;
    }
    case XCB_MAPPING_NOTIFY:
      if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER)
        keyboard_.Refresh();
      break;
    default:
      break;
  }
}

X11WindowHost* X11WindowSystem::HostOf(xcb_window_t window) const {
  for (const auto& host : hosts_) {
    if (host->Window() == window) return host.get();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<WindowSystem> CreateX11WindowSystem(const WindowIcon& icon,
                                                    const std::optional<HostWindow>& host) {
  // The program's own handlers end it, even during a pass.
  WatchEndSignals();
  return std::make_unique<X11WindowSystem>(icon, host);
}
