// The X window's host: making our own window or adopting a host's, following
// its size, frame and mapping, and presenting the drawing surface in it.
#include "platform/x11/x11_window_host.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// How long the window manager may take to say what frame it will draw.
constexpr std::chrono::milliseconds kFrameQuestionWait(500);

// ICCCM's WM_HINTS and WM_SIZE_HINTS, as the 32-bit items they are sent as.
constexpr std::uint32_t kInputHint = 1, kStateHint = 2, kIconPixmapHint = 4;
constexpr std::uint32_t kNormalState = 1, kIconicState = 3;
constexpr std::uint32_t kUserPosition = 1, kUserSize = 2, kProgramPosition = 4, kProgramSize = 8;

// The screen's refresh rate by RandR, or 0 when it does not say.
double RefreshRate(X11Connection& connection, xcb_window_t root) {
  xcb_connection_t* const c = connection.Get();
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr == nullptr || !randr->present) return 0;
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_randr_get_screen_info_reply_t> info(
      xcb_randr_get_screen_info_reply(c, xcb_randr_get_screen_info(c, root), &error));
  std::free(error);
  return info ? info->rate : 0;
}

void ChangeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                    std::uint8_t format, std::size_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, format,
                      static_cast<std::uint32_t>(count), data);
}

void ChangeText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                const std::string& text) {
  ChangeProperty(c, window, property, type, 8, text.size(), text.data());
}

}  // namespace

X11WindowHost::X11WindowHost(X11Connection& connection, TForm& form, const WindowIcon& icon,
                             EndCheck endCheck)
    : connection_(connection), form_(form), endCheck_(std::move(endCheck)), hostWindow_(false) {
  xcb_connection_t* const c = connection_.Get();
  const xcb_screen_t& screen = connection_.DefaultScreen();
  const auto visual = connection_.DrawingVisual(screen);
  if (!visual)
    throw std::runtime_error("the display has no TrueColor visual of 15 bits or more to draw in");
  format_ = *connection_.FormatOf(screen, *visual);

  // Values in the order of their bits in the mask. No background: the
  // server leaves what an exposure or a new size uncovers to us, and we
  // show the kept picture there, or black after a new size.
  std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;
  std::vector<std::uint32_t> values = {XCB_BACK_PIXMAP_NONE, 0,
                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE |
                                           XCB_EVENT_MASK_KEY_PRESS |
                                           XCB_EVENT_MASK_PROPERTY_CHANGE};
  if (*visual != screen.root_visual) {
    colormap_ = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap_, screen.root, *visual);
    mask |= XCB_CW_COLORMAP;
    values.push_back(colormap_);
  }
  const PixelSize restored = form.RestoredSize();
  window_ = xcb_generate_id(c);
  xcb_create_window(c, format_.depth, window_, screen.root, static_cast<std::int16_t>(form.Left),
                    static_cast<std::int16_t>(form.Top),
                    static_cast<std::uint16_t>(std::clamp(restored.width, 1, 32767)),
                    static_cast<std::uint16_t>(std::clamp(restored.height, 1, 32767)), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, *visual, mask, values.data());
  SetProperties(icon);
  SetIcon(icon, screen);

  // The stored size is the outer one; the frame is known only once the
  // window manager says, so ask before the window is shown. The position
  // needs nothing: managers place the frame's corner where a window asks.
  if (const auto frame = AskFrameExtents()) frame_ = *frame;
  clientSize_ = {std::max(restored.width - frame_.left - frame_.right, 1),
                 std::max(restored.height - frame_.top - frame_.bottom, 1)};
  const std::uint32_t size[] = {static_cast<std::uint32_t>(clientSize_.width),
                                static_cast<std::uint32_t>(clientSize_.height)};
  xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  const std::uint32_t sizeHints[18] = {kUserPosition | kUserSize | kProgramPosition | kProgramSize,
                                       static_cast<std::uint32_t>(form.Left),
                                       static_cast<std::uint32_t>(form.Top), size[0], size[1]};
  ChangeProperty(c, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
  SetFrameInterval(FrameIntervalFor(RefreshRate(connection_, screen.root)));
  SetGeometry(clientSize_, frame_);
}

X11WindowHost::X11WindowHost(X11Connection& connection, TForm& form, xcb_window_t window,
                             PixelSize size, const DrawableFormat& format, EndCheck endCheck)
    : connection_(connection),
      form_(form),
      endCheck_(std::move(endCheck)),
      window_(window),
      hostWindow_(true),
      format_(format),
      clientSize_(size) {
  xcb_window_t root = connection_.DefaultScreen().root;
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      connection_.Get(), xcb_get_geometry(connection_.Get(), window), &error));
  std::free(error);
  if (geometry) root = geometry->root;
  SetFrameInterval(FrameIntervalFor(RefreshRate(connection_, root)));
  SetGeometry(clientSize_, {});
}

X11WindowHost::~X11WindowHost() {
  // The surface may still point into the frame's memory, but it draws no
  // more: it goes with this host, unread.
  presenter_.reset();
  xcb_connection_t* const c = connection_.Get();
  if (!hostWindow_) xcb_destroy_window(c, window_);
  if (colormap_ != 0) xcb_free_colormap(c, colormap_);
  if (iconPixmap_ != 0) xcb_free_pixmap(c, iconPixmap_);
  xcb_flush(c);
}

void X11WindowHost::SetProperties(const WindowIcon& icon) {
  xcb_connection_t* const c = connection_.Get();
  const xcb_atom_t utf8 = connection_.Atom("UTF8_STRING");
  ChangeText(c, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, form_.Caption);
  ChangeText(c, window_, connection_.Atom("_NET_WM_NAME"), utf8, form_.Caption);
  // Instance and class: the program file's name, as the task bar shows it.
  const std::string name = program_invocation_short_name;
  const std::string instanceAndClass = name + '\0' + name + '\0';
  ChangeText(c, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, instanceAndClass);
  const xcb_atom_t deleteWindow = connection_.Atom("WM_DELETE_WINDOW");
  ChangeProperty(c, window_, connection_.Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
  const auto pid = static_cast<std::uint32_t>(getpid());
  ChangeProperty(c, window_, connection_.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0)
    ChangeText(c, window_, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
  if (!icon.argb.empty()) {
    std::vector<std::uint32_t> netIcon = {static_cast<std::uint32_t>(icon.width),
                                          static_cast<std::uint32_t>(icon.height)};
    netIcon.insert(netIcon.end(), icon.argb.begin(), icon.argb.end());
    ChangeProperty(c, window_, connection_.Atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                   netIcon.size(), netIcon.data());
  }
}

void X11WindowHost::SetIcon(const WindowIcon& icon, const xcb_screen_t& screen) {
  xcb_connection_t* const c = connection_.Get();
  std::uint32_t hints[9] = {
      kInputHint | kStateHint, 1,
      form_.WindowState == TWindowState::wsMinimized ? kIconicState : kNormalState};
  // The classic icon: a pixmap of the root window's depth, for managers
  // that do not read _NET_WM_ICON.
  const auto rootFormat = connection_.FormatOf(screen, screen.root_visual);
  if (!icon.argb.empty() && rootFormat) {
    iconPixmap_ = xcb_generate_id(c);
    xcb_create_pixmap(c, screen.root_depth, iconPixmap_, screen.root,
                      static_cast<std::uint16_t>(icon.width),
                      static_cast<std::uint16_t>(icon.height));
    X11Presenter painter(connection_, iconPixmap_, *rootFormat, icon.width, icon.height, false);
    painter.Present({{0, 0, icon.width, icon.height}}, icon.argb.data());
    hints[0] |= kIconPixmapHint;
    hints[3] = iconPixmap_;
  }
  ChangeProperty(c, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}

std::optional<TFrameExtents> X11WindowHost::ReadFrameExtents() {
  const auto values = ReadCardinals(connection_, window_, connection_.Atom("_NET_FRAME_EXTENTS"),
                                    XCB_ATOM_CARDINAL, 4);
  if (!values || values->size() != 4) return std::nullopt;
  // The property's order is left, right, top, bottom.
  const auto side = [&](std::size_t i) { return static_cast<std::int32_t>((*values)[i]); };
  return TFrameExtents{side(0), side(2), side(1), side(3)};
}

std::optional<TFrameExtents> X11WindowHost::AskFrameExtents() {
  xcb_connection_t* const c = connection_.Get();
  const xcb_window_t root = connection_.DefaultScreen().root;
  const xcb_atom_t request = connection_.Atom("_NET_REQUEST_FRAME_EXTENTS");
  const auto supported =
      ReadCardinals(connection_, root, connection_.Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  if (!supported || supported->find(request) == std::basic_string<std::uint32_t>::npos)
    return std::nullopt;

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = request;
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  // The answer is a property on our window, announced by PropertyNotify;
  // whatever else comes meanwhile is kept for the message loop.
  const xcb_atom_t extents = connection_.Atom("_NET_FRAME_EXTENTS");
  const auto deadline = std::chrono::steady_clock::now() + kFrameQuestionWait;
  if (const auto frame = ReadFrameExtents()) return frame;
  std::vector<XcbEvent> kept;
  std::optional<TFrameExtents> frame;
  while (!frame) {
    if (XcbEvent event{xcb_poll_for_event(c)}) {
      const auto type = event->response_type & 0x7F;
      const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (type == XCB_PROPERTY_NOTIFY && property->window == window_ && property->atom == extents) {
        frame = ReadFrameExtents();
      } else {
        kept.push_back(std::move(event));
      }
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || connection_.Broken()) break;
    pollfd source{connection_.Descriptor(), POLLIN, 0};
    poll(&source, 1, static_cast<int>(left.count()) + 1);
  }
  for (XcbEvent& event : kept) connection_.SetAside(std::move(event));
  return frame;
}

void X11WindowHost::Show() {
  shown_ = true;
  if (hostWindow_) {
    // Mapped or not, the host's window is the host's to show.
    PresentAll();
    return;
  }
  xcb_connection_t* const c = connection_.Get();
  // The state goes on before mapping, so a maximized window never shows at
  // its restored size first, and the manager keeps that size for later.
  if (form_.WindowState == TWindowState::wsMaximized) {
    const xcb_atom_t maximized[] = {connection_.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                    connection_.Atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
    ChangeProperty(c, window_, connection_.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, maximized);
  }
  xcb_map_window(c, window_);
  xcb_flush(c);
}

void X11WindowHost::Close() {
  if (!hostWindow_ && shown_) {
    xcb_unmap_window(connection_.Get(), window_);
    xcb_flush(connection_.Get());
  }
  shown_ = false;
}

void X11WindowHost::OnConfigure(const xcb_configure_notify_event_t& event) {
  clientSize_ = {event.width, event.height};
  SetGeometry(clientSize_, frame_);
}

void X11WindowHost::OnExpose() { PresentAll(); }

void X11WindowHost::OnMap() {
  // Restored from the task bar, our own window starts black; the passes to
  // come draw it again.
  if (minimized_) {
    minimized_ = false;
    Erase();
  }
}

void X11WindowHost::OnUnmap() {
  if (!hostWindow_ && shown_) minimized_ = true;
}

void X11WindowHost::OnProperty(const xcb_property_notify_event_t& event) {
  if (hostWindow_ || event.atom != connection_.Atom("_NET_FRAME_EXTENTS")) return;
  frame_ = ReadFrameExtents().value_or(TFrameExtents{});
  SetGeometry(clientSize_, frame_);
}

void X11WindowHost::Present(std::vector<PixelRect>& rects) {
  const PixelSize size = ClientSize();
  if (!shown_ || size.width < 1 || size.height < 1) return;
  const PixelRect whole{0, 0, size.width, size.height};
  if (!presenter_ || presenter_->Width() != size.width || presenter_->Height() != size.height) {
    LeavePresenterMemory();
    presenter_.reset();
    presenter_ =
        std::make_unique<X11Presenter>(connection_, window_, format_, size.width, size.height);
    rects.assign(1, whole);
  }
  // The surface draws in the frame's memory where it can. It leaves it
  // whenever it starts again black (a new size, an erase): then it moves
  // back in, its picture with it, and the whole of it is shown.
  std::uint32_t* const memory = presenter_->SurfaceMemory();
  if (memory != nullptr && Surface().Pixels() != memory) {
    Surface().DrawIn(memory);
    rects.assign(1, whole);
  }
  presenter_->Present(rects, memory != nullptr ? nullptr : Surface().Pixels());
}

void X11WindowHost::LeavePresenterMemory() {
  if (presenter_ && presenter_->SurfaceMemory() != nullptr &&
      Surface().Pixels() == presenter_->SurfaceMemory()) {
    Surface().DrawInOwnStorage();
  }
}
