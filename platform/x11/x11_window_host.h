// One window on an X display, showing the form's drawing surface: either the
// program's own top-level window, or a screen saver host's window (or the
// root) that it draws in and otherwise leaves alone.
//
// Its own window carries the form's caption, the program's name as class and
// instance, the icon, WM_DELETE_WINDOW, and asks the window manager for its
// frame before it is first shown, so that the stored outer size and place
// hold frame included; it is maximized before it is mapped. A host's window
// stays the host's: of it we select structure and exposure events and
// nothing else, and set no property.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/components/form.h"
#include "platform/desktop/desktop_window_host.h"
#include "platform/desktop/window_icon.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_presenter.h"

class X11WindowHost final : public DesktopWindowHost {
 public:
  // What the window system is told at every frame of a handler: whether the
  // program must end now.
  using EndCheck = std::function<bool()>;

  // The program's own window for `form`, unmapped; throws when it cannot be
  // made (no visual to draw in).
  X11WindowHost(X11Connection& connection, TForm& form, const WindowIcon& icon, EndCheck endCheck);
  // Draws in the host's window `window`, of `size`, on `screen`, whose
  // pixels are laid out as `format`.
  X11WindowHost(X11Connection& connection, TForm& form, xcb_window_t window, PixelSize size,
                const DrawableFormat& format, EndCheck endCheck);
  ~X11WindowHost() override;

  void Show() override;
  void Close() override;

  TForm& Form() const { return form_; }
  xcb_window_t Window() const { return window_; }
  bool IsHostWindow() const { return hostWindow_; }

  // Events about the window: a new size, exposure, (un)mapping, properties.
  void OnConfigure(const xcb_configure_notify_event_t& event);
  void OnExpose();
  void OnMap();
  void OnUnmap();
  void OnProperty(const xcb_property_notify_event_t& event);

 protected:
  void Present(std::vector<PixelRect>& rects) override;
  bool DisplayEndsHandler() override { return endCheck_(); }

 private:
  void SetProperties(const WindowIcon& icon);
  void SetIcon(const WindowIcon& icon, const xcb_screen_t& screen);
  std::optional<TFrameExtents> ReadFrameExtents();
  std::optional<TFrameExtents> AskFrameExtents();
  // Before the presenter's memory goes: the surface draws in its own.
  void LeavePresenterMemory();

  X11Connection& connection_;
  TForm& form_;
  const EndCheck endCheck_;
  xcb_window_t window_ = 0;
  const bool hostWindow_;
  DrawableFormat format_;
  xcb_colormap_t colormap_ = 0;
  xcb_pixmap_t iconPixmap_ = 0;
  PixelSize clientSize_;
  TFrameExtents frame_;
  bool shown_ = false;
  // Unmapped (minimized) since it was last shown.
  bool minimized_ = false;
  std::unique_ptr<X11Presenter> presenter_;
};
