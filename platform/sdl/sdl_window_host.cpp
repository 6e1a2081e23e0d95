// The desktop window's host: creation and placement, geometry bookkeeping,
// and presenting the drawing surface.
#include "platform/sdl/sdl_window_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/saver/end_signals.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/x11_display.h"
#include "platform/sdl/x11_host_window.h"

namespace {

// How long the window manager may take to say what frame it will draw.
constexpr std::chrono::milliseconds kFrameQuestionWait(500);
constexpr int kFallbackRefreshRate = 60;

PaceEnvironment::Clock::duration FrameIntervalFor(int refreshRate) {
  // Outside this range the rate is more likely a driver's guess than a fact.
  if (refreshRate < 24 || refreshRate > 240) refreshRate = kFallbackRefreshRate;
  return std::chrono::duration_cast<PaceEnvironment::Clock::duration>(
      std::chrono::duration<double>(1.0 / refreshRate));
}

PaceEnvironment::Clock::duration FrameIntervalOf(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  return FrameIntervalFor(
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

TRect Intersect(TRect a, TRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

SdlWindowHost::SdlWindowHost(TForm& form, const char* const* iconXpm, bool onX11)
    : form_(form), surface_(0, 0, DrawingSurface::kHeldLinesOnScreen), paced_(surface_, *this) {
  const TSize restored = form.RestoredSize();
  window_ =
      SDL_CreateWindow(form.Caption.c_str(), form.Left, form.Top, std::max(restored.width, 1),
                       std::max(restored.height, 1), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot create the window: ") + SDL_GetError());
  }
  windowId_ = SDL_GetWindowID(window_);
  SDL_AddEventWatch(&SdlWindowHost::NoteSizeChange, this);
  SetWindowIcon(window_, iconXpm);

  // The stored size is the outer one; the frame is known only once the
  // window manager says, so ask before the window is shown. The position
  // needs nothing: managers place the frame's corner where a window asks.
  if (onX11) {
    if (const auto frame = AskFrameExtents(window_, kFrameQuestionWait)) {
      frame_ = *frame;
      SDL_SetWindowSize(window_, std::max(restored.width - frame_.left - frame_.right, 1),
                        std::max(restored.height - frame_.top - frame_.bottom, 1));
    }
  }

  paced_.SetFrameInterval(FrameIntervalOf(window_));
  RefreshGeometry();
}

SdlWindowHost::SdlWindowHost(TForm& form, unsigned long hostWindow)
    : form_(form),
      hostWindow_(hostWindow),
      surface_(0, 0, DrawingSurface::kHeldLinesOnScreen),
      paced_(surface_, *this) {
  IgnoreErrorsAboutHostWindow(hostWindow);
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(hostWindow)));
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot draw in the host's window: ") + SDL_GetError());
  }
  windowId_ = SDL_GetWindowID(window_);
  SDL_AddEventWatch(&SdlWindowHost::NoteSizeChange, this);
  hostWindowGone_ = !TakeHostWindowEvents(window_);
  paced_.SetFrameInterval(FrameIntervalOf(window_));
  RefreshGeometry();
}

SdlWindowHost::~SdlWindowHost() {
  x11Framebuffer_.reset();
  SDL_DelEventWatch(&SdlWindowHost::NoteSizeChange, this);
  SDL_DestroyWindow(window_);
}

int SDLCALL SdlWindowHost::NoteSizeChange(void* host, SDL_Event* event) {
  auto& self = *static_cast<SdlWindowHost*>(host);
  if (event->type == SDL_WINDOWEVENT && event->window.windowID == self.windowId_ &&
      (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
       event->window.event == SDL_WINDOWEVENT_RESIZED)) {
    self.framebufferOutdated_ = true;
  }
  return 0;
}

void SdlWindowHost::Show() {
  if (hostWindow_ != 0) {
    // Mapped or not, the host's window is the host's to show.
    shown_ = true;
    PresentAll();
    return;
  }
  // The state goes on before mapping, so a maximized window never shows at
  // its restored size first, and the manager remembers that size for later.
  if (form_.WindowState == TWindowState::wsMaximized) SDL_MaximizeWindow(window_);
  SDL_ShowWindow(window_);
  if (form_.WindowState == TWindowState::wsMinimized) SDL_MinimizeWindow(window_);
  shown_ = true;
  RefreshGeometry();
  PresentAll();
}

void SdlWindowHost::Close() {
  if (hostWindow_ == 0) SDL_HideWindow(window_);
  shown_ = false;
}

void SdlWindowHost::OnWindowEvent(const SDL_WindowEvent& event) {
  RefreshGeometry();
  // Our own window restored from the task bar starts black; the passes to
  // come draw it again. Uncovered, it shows its picture again, as it does
  // whenever it is exposed otherwise. A host's window shows its picture
  // again however it comes back.
  if (hostWindow_ == 0) {
    switch (event.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
        minimized_ = shown_;
        return;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_EXPOSED:
        if (minimized_) {
          minimized_ = false;
          Erase();
          return;
        }
        break;
      default:
        break;
    }
  }
  if (event.event == SDL_WINDOWEVENT_EXPOSED) {
    framebufferStale_ = true;
    PresentAll();
  }
}

void SdlWindowHost::OnSystemMessage(const SDL_SysWMmsg& message) {
  if (hostWindow_ != 0 && IsDestroyOf(message, hostWindow_)) hostWindowGone_ = true;
}

void SdlWindowHost::BeginHandler() {
  RefreshGeometry();
  inHandler_ = true;
  // A handler's drawing is a pass: one that repeats the last is painted
  // from what that one learned.
  surface_.BeginPass();
  paced_.BeginHandler();
}

void SdlWindowHost::EndHandler() {
  paced_.EndHandler();
  surface_.EndPass();
  inHandler_ = false;
}

void SdlWindowHost::AbandonHandlerIfSignalled() const {
  if (inHandler_ && EndSignalled()) throw EndSignalledDuringHandler{};
}

void SdlWindowHost::Erase() {
  surface_.Resize(surface_.Width(), surface_.Height());
  framebufferStale_ = true;
  PresentAll();
}

void SdlWindowHost::RefreshGeometry() {
  // A host's window that went before SDL looked at it leaves SDL with no
  // size worth taking; the program ends before it draws.
  if (hostWindowGone_) return;
  // Until the window is shown, SDL has not heard the manager's answer and
  // would report no frame; the answer asked for at creation stands. A host's
  // window has no frame of ours.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (shown_ && hostWindow_ == 0 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    frame_ = {left, top, right, bottom};
  }
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (width != surface_.Width() || height != surface_.Height()) {
    surface_.Resize(width, height);
    framebufferStale_ = true;
    PresentAll();
  }
  outer_ = {width + frame_.left + frame_.right, height + frame_.top + frame_.bottom};
}

void SdlWindowHost::PresentAll() {
  surface_.TakeDamage();
  Present({0, 0, surface_.Width(), surface_.Height()});
}

// The lines go into the framebuffer's memory, but the window shows them only
// when Present() tells SDL what changed.
void SdlWindowHost::FinishFrame() { surface_.FinishFrame(); }

void SdlWindowHost::PresentFrame() {
  AbandonHandlerIfSignalled();
  // Band by band: the X server copies what is presented, and a frame's
  // bands hold about three quarters of its bounding box.
  surface_.TakeDamageBands(presented_);
  Present(presented_);
}

void SdlWindowHost::Present(TRect rect) {
  presented_.assign(1, rect);
  Present(presented_);
}

void SdlWindowHost::Present(std::vector<TRect>& rects) {
  if (!shown_ || hostWindowGone_) return;
  // SDL replaces the framebuffer after a size change, in the call below, and
  // frees the old one, in which the surface may be drawing: the surface goes
  // back to its own storage first. Size changes are seen as SDL notes them,
  // since the window may have come back to the size it had before.
  if (framebufferOutdated_.exchange(false)) {
    surface_.DrawInOwnStorage();
    framebufferStale_ = true;
  }
  // A new size: the surface takes it and starts black. Callers refresh the
  // geometry beforehand; this only makes sure.
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSizeInPixels(window_, &windowWidth, &windowHeight);
  if (windowWidth != surface_.Width() || windowHeight != surface_.Height()) {
    RefreshGeometry();  // resizes, then presents the whole new surface
    return;
  }
  if (tryX11Framebuffer_ && PresentInX11Framebuffer(rects)) return;
  SDL_Surface* const framebuffer = SDL_GetWindowSurface(window_);
  if (framebuffer == nullptr) {
    if (!reportedNoFramebuffer_) {
      std::fprintf(stderr, "pelimor: cannot draw in the window: %s\n", SDL_GetError());
      reportedNoFramebuffer_ = true;
    }
    return;
  }
  const TRect whole{0, 0, surface_.Width(), surface_.Height()};
  // A new framebuffer (after a resize) holds nothing of ours yet.
  if (framebuffer != framebuffer_ || framebufferStale_) {
    framebuffer_ = framebuffer;
    framebufferStale_ = false;
    drawingInFramebuffer_ = false;
    rects.assign(1, whole);
    // Our pixels are 0x00RRGGBB, which is what X servers of depth 24 take:
    // then the surface draws straight in the framebuffer.
    if (framebuffer->format->format == SDL_PIXELFORMAT_RGB888 &&
        framebuffer->w == surface_.Width() && framebuffer->h == surface_.Height() &&
        framebuffer->pitch == surface_.Width() * 4 && !SDL_MUSTLOCK(framebuffer)) {
      surface_.DrawIn(static_cast<std::uint32_t*>(framebuffer->pixels));
      drawingInFramebuffer_ = true;
    }
  }
  const TRect shown{0, 0, std::min(surface_.Width(), framebuffer->w),
                    std::min(surface_.Height(), framebuffer->h)};
  changed_.clear();
  for (const TRect& damaged : rects) {
    const TRect rect = Intersect(damaged, shown);
    if (rect.Empty()) continue;
    if (!drawingInFramebuffer_) CopyToFramebuffer(rect, *framebuffer);
    changed_.push_back({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
  }
  if (changed_.empty()) return;
  SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
}

bool SdlWindowHost::PresentInX11Framebuffer(std::vector<TRect>& rects) {
  const TRect whole{0, 0, surface_.Width(), surface_.Height()};
  if (!x11Framebuffer_ || x11Framebuffer_->Width() != whole.right ||
      x11Framebuffer_->Height() != whole.bottom) {
    // The surface may be drawing in the framebuffer about to go.
    surface_.DrawInOwnStorage();
    drawingInFramebuffer_ = false;
    x11Framebuffer_.reset();
    x11Framebuffer_ = X11ShmFramebuffer::Create(window_, whole.right, whole.bottom);
    if (!x11Framebuffer_) {
      tryX11Framebuffer_ = false;
      framebufferStale_ = true;
      return false;
    }
    framebufferStale_ = true;
  }
  // A new framebuffer, or one the surface has left (after a size change SDL
  // reported, or a fresh start in its own storage): the surface draws in it
  // again, its picture copied there, and the whole of it is shown.
  if (framebufferStale_ || !drawingInFramebuffer_) {
    framebufferStale_ = false;
    surface_.DrawIn(x11Framebuffer_->Pixels());
    drawingInFramebuffer_ = true;
    rects.assign(1, whole);
  }
  for (TRect& rect : rects) rect = Intersect(rect, whole);
  x11Framebuffer_->Present(rects);
  return true;
}

void SdlWindowHost::CopyToFramebuffer(TRect rect, SDL_Surface& framebuffer) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int sourcePitch = surface_.Width() * 4;
  const auto* source = reinterpret_cast<const Uint8*>(surface_.Pixels()) +
                       static_cast<std::ptrdiff_t>(rect.top) * sourcePitch +
                       static_cast<std::ptrdiff_t>(rect.left) * 4;
  auto* target = static_cast<Uint8*>(framebuffer.pixels) +
                 static_cast<std::ptrdiff_t>(rect.top) * framebuffer.pitch +
                 static_cast<std::ptrdiff_t>(rect.left) * framebuffer.format->BytesPerPixel;
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, source, sourcePitch,
                    framebuffer.format->format, target, framebuffer.pitch);
}

PaceEnvironment::Clock::time_point SdlWindowHost::Now() { return Clock::now(); }

void SdlWindowHost::SleepUntil(Clock::time_point when) {
  std::this_thread::sleep_until(when);
  AbandonHandlerIfSignalled();
}
