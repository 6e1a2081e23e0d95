// Opening the connection, and the look-ups every part of the X window system
// shares.
#include "platform/x11/x11_connection.h"

#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Opens the xcb connection, answers questions about its screens and visuals from the setup data
// received on connecting, and asks the server itself for atoms and properties. Replies and events
// are held in pointers that release them with free(). Events pass through two queues, the one set
// aside here and xcb's own behind it, and the first must be emptied before the second for events
// to keep their order.
void FreeDeleter::operator()(void* pointer) const { std::free(pointer); }

namespace {

std::string ConnectionProblem(int error) {
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "DISPLAY does not name a display";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "not enough memory";
    default:
      return "the X server did not accept the connection";
  }
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    throw std::runtime_error("cannot open the display: DISPLAY is not set");
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect() hands back an object even when it fails; it has to be disconnected too, after
  // its error has been read.
  if (const int error = xcb_connection_has_error(connection); error != 0) {
    xcb_disconnect(connection);
    throw std::runtime_error("cannot open the display: " + ConnectionProblem(error) +
                             " (DISPLAY=" + display + ")");
  }
  // The constructor is private, out of std::make_unique's reach. From here the destructor does the
  // disconnecting.
  return std::unique_ptr<X11Connection>(new X11Connection(connection, screenNumber));
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The first screen stands in until the one with the wanted number is reached, and remains if
  // none has it.
  for (int i = 0; screens.rem > 0; xcb_screen_next(&screens), ++i) {
    if (i == screenNumber || screen_ == nullptr) screen_ = screens.data;
  }
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  local_ = getsockname(Descriptor(), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

// The screens handed out point into the connection's setup data, so they must not be used after
// this.
X11Connection::~X11Connection() {
  setAside_.clear();
  xcb_disconnect(connection_);
}

const xcb_screen_t* X11Connection::ScreenOf(xcb_window_t root) const {
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_)); screens.rem > 0;
       xcb_screen_next(&screens)) {
    if (screens.data->root == root) return screens.data;
  }
  return nullptr;
}

// The first request for a name waits for the server, which creates the atom if it does not exist;
// later ones are answered from the map. A failure returns XCB_ATOM_NONE and is not stored, so the
// next call asks again.
xcb_atom_t X11Connection::Atom(const char* name) {
  if (const auto known = atoms_.find(std::string_view(name)); known != atoms_.end())
    return known->second;
  const auto cookie =
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection_, cookie, &error));
  std::free(error);
  if (!reply) return XCB_ATOM_NONE;
  atoms_.emplace(name, reply->atom);
  return reply->atom;
}

std::optional<DrawableFormat> X11Connection::FormatOf(const xcb_screen_t& screen,
                                                      xcb_visualid_t visual) const {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t& type = *visuals.data;
      // Once the visual is found, every failure below is final and returns instead of searching
      // on.
      if (type.visual_id != visual) continue;
      const std::uint8_t depth = depths.data->depth;
      if (type._class != XCB_VISUAL_CLASS_TRUE_COLOR || depth < 15) return std::nullopt;
      // The visual gives the depth, but the size of a stored pixel comes from the pixmap format of
      // that depth: depth 24 may be stored in 32 bits, for instance.
      for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
           xcb_format_next(&formats)) {
        if (formats.data->depth != depth) continue;
        const auto layout = PixelLayout::For(type.red_mask, type.green_mask, type.blue_mask, depth,
                                             formats.data->bits_per_pixel,
                                             setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);
        if (!layout) return std::nullopt;
        return DrawableFormat{depth, formats.data->bits_per_pixel, formats.data->scanline_pad,
                              *layout};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<xcb_visualid_t> X11Connection::DrawingVisual(const xcb_screen_t& screen) const {
  // The limit of 24 bits applies to the search below, not to the root visual, which may be deeper.
  if (FormatOf(screen, screen.root_visual)) return screen.root_visual;
  std::optional<xcb_visualid_t> best;
  int bestDepth = 0;
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    const int depth = depths.data->depth;
    // Skipping depths no greater than the best so far makes the order of the list irrelevant: with
    // 16, 24, 32 the choice moves from 16 to 24 and stays there.
    if (depth > 24 || depth <= bestDepth) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (FormatOf(screen, visuals.data->visual_id)) {
        best = visuals.data->visual_id;
        bestDepth = depth;
        break;
      }
    }
  }
  return best;
}

XcbEvent X11Connection::NextEvent() {
  if (!setAside_.empty()) {
    XcbEvent event = std::move(setAside_.front());
    setAside_.pop_front();
    return event;
  }
  return XcbEvent(xcb_poll_for_event(connection_));
}

bool X11Connection::EventQueued() {
  if (!setAside_.empty()) return true;
  // Looking takes the event off xcb's queue, so it is kept here for NextEvent(). The set-aside
  // queue is empty at this point, so the event does not overtake another.
  if (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
    setAside_.emplace_back(event);
    return true;
  }
  return false;
}

// Looks at the set-aside events alone, not at those still in xcb's queue. Each is dereferenced, so
// a null event must never be set aside.
bool X11Connection::SetAsideAny(const std::function<bool(const xcb_generic_event_t&)>& test) const {
  for (const XcbEvent& event : setAside_) {
    if (test(*event)) return true;
  }
  return false;
}

// The focus is of no interest; the request is made because it has a reply. The server handles a
// connection's requests in order, so the reply shows that the earlier ones are done.
bool X11Connection::RoundTrip() {
  const XcbPointer<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return reply != nullptr;
}

// A missing property, another type or a format other than 32 bits gives nothing, while a property
// that exists without items gives an empty string. A value longer than `count` items is cut short
// without notice.
std::optional<std::basic_string<std::uint32_t>> ReadCardinals(X11Connection& connection,
                                                              xcb_window_t window,
                                                              xcb_atom_t property, xcb_atom_t type,
                                                              std::uint32_t count) {
  const auto cookie = xcb_get_property(connection.Get(), 0, window, property, type, 0, count);
  // A window that has gone answers with an error, which is ours to drop.
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection.Get(), cookie, &error));
  std::free(error);
  if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
  // The values lie inside the reply, which is freed on return, so they are copied. The length is
  // in bytes: 16 make 4 items.
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return std::basic_string<std::uint32_t>(
      values, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4);
}
