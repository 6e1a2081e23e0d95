// Making the shared framebuffer (MIT-SHM) and presenting frames from it.
#include "platform/sdl/x11_shm_framebuffer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sdl/x11_native_window.h"

struct X11ShmFramebuffer::Native {
  Display* display = nullptr;
  Window window = 0;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  GC gc = nullptr;
  bool attached = false;
  // The clip of the frame being presented, kept so that presenting
  // allocates nothing once it has grown.
  std::vector<XRectangle> clip;

  ~Native() {
    if (attached) XShmDetach(display, &segment);
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(image);
    }
    // The server keeps its own attachment until it has read the detach;
    // the segment, already marked for removal, goes once both have let go.
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
    if (gc != nullptr) XFreeGC(display, gc);
    if (display != nullptr) XFlush(display);
  }
};

namespace {

bool attachRefused = false;

int NoteAttachRefused(Display* /*display*/, XErrorEvent* /*error*/) {
  attachRefused = true;
  return 0;
}

// Whether the server attached `segment`: a server on another machine, or
// one that may not read our memory, refuses, which is only heard of after
// a round trip.
bool Attach(Display* display, XShmSegmentInfo& segment) {
  XSync(display, False);  // earlier errors go to the usual handler
  attachRefused = false;
  const auto previous = XSetErrorHandler(NoteAttachRefused);
  const Status sent = XShmAttach(display, &segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  return sent != 0 && !attachRefused;
}

// Our pixels are 0x00RRGGBB in native order: a 24-bit visual with those
// masks, stored 32 bits a pixel in the same order. SDL gives its windows a
// direct-colour visual where there is one, with a colour map that passes
// each channel through unchanged (SDL's own framebuffer writes the same
// pixels there); a host's window has a true-colour one.
bool TakesOurPixels(const XWindowAttributes& attributes) {
  const Visual* const visual = attributes.visual;
  return attributes.depth == 24 && visual != nullptr &&
         (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

}  // namespace

std::unique_ptr<X11ShmFramebuffer> X11ShmFramebuffer::Create(SDL_Window* window, std::int32_t width,
                                                             std::int32_t height) {
  if (width < 1 || height < 1) return nullptr;
  const auto x11 = NativeWindow(window);
  if (!x11) return nullptr;
  auto native = std::make_unique<Native>();
  native->display = x11->display;
  native->window = x11->window;
  Display* const display = native->display;
  XWindowAttributes attributes;
  if (XShmQueryExtension(display) == False ||
      XGetWindowAttributes(display, native->window, &attributes) == 0 ||
      !TakesOurPixels(attributes)) {
    native->display = nullptr;  // nothing of ours on the server yet
    return nullptr;
  }
  native->image =
      XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &native->segment,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (native->image == nullptr || native->image->bits_per_pixel != 32 ||
      native->image->bytes_per_line != width * 4 || native->image->byte_order != nativeOrder) {
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  native->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (native->segment.shmid < 0) return nullptr;
  void* const memory = shmat(native->segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(native->segment.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  native->segment.shmaddr = native->image->data = static_cast<char*>(memory);
  native->segment.readOnly = False;
  native->attached = Attach(display, native->segment);
  // Marked for removal now, so that it goes with the last process to let go
  // of it, however this one ends.
  shmctl(native->segment.shmid, IPC_RMID, nullptr);
  if (!native->attached) return nullptr;
  native->gc = XCreateGC(display, native->window, 0, nullptr);
  // Fresh shared memory is zero: black.
  std::unique_ptr<X11ShmFramebuffer> framebuffer(new X11ShmFramebuffer(std::move(native)));
  framebuffer->width_ = width;
  framebuffer->height_ = height;
  framebuffer->pixels_ = reinterpret_cast<std::uint32_t*>(memory);
  return framebuffer;
}

X11ShmFramebuffer::X11ShmFramebuffer(std::unique_ptr<Native> native) : native_(std::move(native)) {}

X11ShmFramebuffer::~X11ShmFramebuffer() = default;

void X11ShmFramebuffer::Present(const std::vector<TRect>& rects) {
  std::vector<XRectangle>& clip = native_->clip;
  clip.clear();
  TRect box{};
  for (const TRect& rect : rects) {
    if (rect.Empty()) continue;
    box = Union(box, rect);
    clip.push_back({static_cast<short>(rect.left), static_cast<short>(rect.top),
                    static_cast<unsigned short>(rect.right - rect.left),
                    static_cast<unsigned short>(rect.bottom - rect.top)});
  }
  if (clip.empty()) return;
  Display* const display = native_->display;
  XSetClipRectangles(display, native_->gc, 0, 0, clip.data(), static_cast<int>(clip.size()),
                     Unsorted);
  XShmPutImage(display, native_->window, native_->gc, native_->image, box.left, box.top, box.left,
               box.top, static_cast<unsigned>(box.right - box.left),
               static_cast<unsigned>(box.bottom - box.top), False);
  XSync(display, False);
}
