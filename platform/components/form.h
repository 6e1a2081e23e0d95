// The window class. A form holds its stored settings, its canvas and its
// event handlers; the window system gives it a host (a real window, or a
// headless stand-in) that knows its current size and shows its pixels.
// Width and Height are the outer size, frame and caption included, read from
// the host at every call once the form has one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/components/canvas.h"
#include "platform/components/component.h"
#include "platform/components/events.h"
#include "platform/components/window_system.h"

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TFont {
  std::string Name = "MS Sans Serif";
  std::int32_t Height = -11;
  std::int32_t Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Stored settings, as loaded from the form's description.
  std::string Caption;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  TColor Color = clBlack;
  TWindowState WindowState = TWindowState::wsNormal;
  bool Visible = false;
  TFont Font;
  std::int32_t PixelsPerInch = 96;
  std::int32_t TextHeight = 13;
  bool OldCreateOrder = false;

  TNotifyEvent OnCreate;
  TKeyEvent OnKeyDown;

  // Outer size, frame included: the host's current one, or the stored one
  // before there is a host.
  std::int32_t Width() const { return host_ ? host_->OuterSize().width : storedWidth_; }
  std::int32_t Height() const { return host_ ? host_->OuterSize().height : storedHeight_; }
  // The size when not maximized.
  void SetWidth(std::int32_t width) { storedWidth_ = width; }
  void SetHeight(std::int32_t height) { storedHeight_ = height; }
  TSize RestoredSize() const { return {storedWidth_, storedHeight_}; }

  TCanvas* const Canvas = &canvas_;

  // Shows the window in its WindowState.
  void Show();
  // Closes the window and tells whoever asked (the application, which ends
  // when its main window closes).
  void Close();

  // A key went down in the window: the OnKeyDown handler sees it.
  void KeyDown(Word key, TShiftState shift);

  // For the application: the window's host, owned by the window system, and
  // what to do once the window has closed.
  void AttachHost(WindowHost* host);
  WindowHost* Host() const { return host_; }
  void SetClosedNotice(std::function<void(TForm&)> notice) { closedNotice_ = std::move(notice); }

 private:
  std::int32_t storedWidth_ = 0;
  std::int32_t storedHeight_ = 0;
  TCanvas canvas_;
  WindowHost* host_ = nullptr;
  std::function<void(TForm&)> closedNotice_;
};
