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

namespace {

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

SdlWindowHost::SdlWindowHost(TForm& form, const WindowIcon& icon)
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
  SetWindowIcon(window_, icon);
  paced_.SetFrameInterval(FrameIntervalOf(window_));
  RefreshGeometry();
}

SdlWindowHost::~SdlWindowHost() {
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
  SDL_HideWindow(window_);
  shown_ = false;
}

void SdlWindowHost::OnWindowEvent(const SDL_WindowEvent& event) {
  RefreshGeometry();
  // Restored from the task bar the window starts black; the passes to come
  // draw it again. Uncovered, it shows its picture again, as it does
  // whenever it is exposed otherwise.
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
  if (event.event == SDL_WINDOWEVENT_EXPOSED) {
    framebufferStale_ = true;
    PresentAll();
  }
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
  // Until the window is shown SDL knows no frame.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (shown_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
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
  if (!shown_) return;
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
    // Where the framebuffer's pixels are 0x00RRGGBB, as ours, the surface
    // draws straight in it.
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
