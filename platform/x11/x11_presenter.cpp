// Making the frame's memory, handing it to the server, and presenting.
#include "platform/x11/x11_presenter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The largest image data one PutImage carries, below the server's limit.
constexpr std::size_t kMostBytesPerRequest = std::size_t{1} << 22;

// Rounds a row up to whole scanline pads: 3 pixels of 24 bits are 72 bits, which a pad of 32 makes
// 96, or 12 bytes. A pad of zero or less counts as 32.
std::int64_t RowBytes(std::int32_t width, const DrawableFormat& format) {
  const std::int64_t bits = std::int64_t{width} * format.bitsPerPixel;
  const std::int64_t pad = format.scanlinePad > 0 ? format.scanlinePad : 32;
  return (bits + pad - 1) / pad * pad / 8;
}

}  // namespace

X11Presenter::X11Presenter(X11Connection& connection, xcb_drawable_t drawable,
                           const DrawableFormat& format, std::int32_t width, std::int32_t height,
                           bool allowSharedMemory)
    : connection_(connection),
      drawable_(drawable),
      format_(format),
      width_(width),
      height_(height),
      stride_(RowBytes(width, format)) {
  xcb_connection_t* const c = connection_.Get();
  gc_ = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, gc_, drawable_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // Local() is asked first because a descriptor can only travel over a local socket. If any of the
  // three fails, path_ keeps its default, kPutImage.
  if (allowSharedMemory && connection_.Local() && AttachSharedMemory()) {
    path_ = Path::kSharedMemory;
    // The surface has no padding between rows, so besides the pixel layout the stride must be
    // exactly four bytes a pixel.
    direct_ = format_.layout.IsSurfaceLayout() && stride_ == std::int64_t{width_} * 4;
  }
}

X11Presenter::~X11Presenter() {
  xcb_connection_t* const c = connection_.Get();
  // A segment_ of 0 means nothing was attached, as on the PutImage path.
  if (segment_ != 0) xcb_shm_detach(c, segment_);
  xcb_free_gc(c, gc_);
  // Requests wait in xcb's buffer, so without the flush the server might not hear of the detach
  // until later.
  xcb_flush(c);
  if (memory_ != nullptr) munmap(memory_, bytes_);
}

bool X11Presenter::AttachSharedMemory() {
  xcb_connection_t* const c = connection_.Get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (extension == nullptr || !extension->present) return false;
  xcb_generic_error_t* error = nullptr;
  const XcbPointer<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), &error));
  std::free(error);
  // Attaching a descriptor came with 1.2.
  if (!version || version->major_version < 1 ||
      (version->major_version == 1 && version->minor_version < 2)) {
    return false;
  }
  bytes_ = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_);
  const int descriptor = memfd_create("pelimor-frame", MFD_CLOEXEC);
  if (descriptor < 0) return false;
  void* memory = MAP_FAILED;
  // A new memfd is empty and must get its size first, since touching mapped pages past its end
  // raises SIGBUS. If sizing fails, memory stays MAP_FAILED and the check below covers both
  // failures.
  if (ftruncate(descriptor, static_cast<off_t>(bytes_)) == 0)
    memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  if (memory == MAP_FAILED) {
    close(descriptor);
    return false;
  }
  const std::uint32_t segment = xcb_generate_id(c);
  // xcb closes the descriptor once it is sent; the server only reads.
  const xcb_void_cookie_t attached = xcb_shm_attach_fd_checked(c, segment, descriptor, 1);
  // Waits for the server's verdict. On refusal only the mapping is left to undo, as xcb has taken
  // the descriptor.
  if (xcb_generic_error_t* refused = xcb_request_check(c, attached)) {
    std::free(refused);
    munmap(memory, bytes_);
    return false;
  }
  // Set only once the server has accepted, so after a failure the destructor finds neither a
  // segment nor a mapping to release.
  segment_ = segment;
  memory_ = memory;  // fresh memory is zero: black
  return true;
}

bool X11Presenter::Present(const std::vector<PixelRect>& rects, const std::uint32_t* surface) {
  xcb_connection_t* const c = connection_.Get();
  if (path_ == Path::kPutImage) {
    for (const PixelRect& rect : rects) {
      if (!rect.Empty()) PutRect(rect, surface);
    }
    return connection_.RoundTrip();
  }
  clip_.clear();
  PixelRect box{};
  auto* const bytes = static_cast<std::uint8_t*>(memory_);
  for (const PixelRect& rect : rects) {
    if (rect.Empty()) continue;
    // In direct mode the surface has already drawn these pixels in the shared memory, so only the
    // clip and box are gathered.
    if (!direct_) {
      format_.layout.Convert(
          surface, width_, rect,
          bytes + rect.top * stride_ + std::int64_t{rect.left} * format_.layout.BytesPerPixel(),
          stride_);
    }
    box = Union(box, rect);
    clip_.push_back({static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                     static_cast<std::uint16_t>(rect.right - rect.left),
                     static_cast<std::uint16_t>(rect.bottom - rect.top)});
  }
  if (clip_.empty()) return !connection_.Broken();
  // One request sends the box around all rectangles, and the clip keeps the pixels between them
  // untouched. Rectangles of 10 x 10 in opposite corners of a 100 x 100 box change 200 pixels, not
  // 10000.
  xcb_set_clip_rectangles(c, XCB_CLIP_ORDERING_UNSORTED, gc_, 0, 0,
                          static_cast<std::uint32_t>(clip_.size()), clip_.data());
  xcb_shm_put_image(
      c, drawable_, gc_, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
      static_cast<std::uint16_t>(box.left), static_cast<std::uint16_t>(box.top),
      static_cast<std::uint16_t>(box.right - box.left),
      static_cast<std::uint16_t>(box.bottom - box.top), static_cast<std::int16_t>(box.left),
      static_cast<std::int16_t>(box.top), format_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  return connection_.RoundTrip();
}

void X11Presenter::PutRect(const PixelRect& rect, const std::uint32_t* surface) {
  xcb_connection_t* const c = connection_.Get();
  const std::int32_t width = rect.right - rect.left;
  const std::int64_t rowBytes = RowBytes(width, format_);
  // The server's maximum is counted in units of four bytes; 64 bytes are kept back for the
  // request's own header.
  const std::size_t limit = std::min(
      kMostBytesPerRequest, static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64);
  // With a limit of 262076 bytes and rows of 7680, a request carries 34 rows, so a rectangle of
  // 100 rows goes as 34, 34 and 32. At least one row is taken, or the loop would not advance.
  const std::int32_t rowsPerRequest = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(limit) / rowBytes));
  for (std::int32_t top = rect.top; top < rect.bottom; top += rowsPerRequest) {
    const PixelRect chunk{rect.left, top, rect.right, std::min(rect.bottom, top + rowsPerRequest)};
    const std::int32_t rows = chunk.bottom - chunk.top;
    // Zeroing gives the padding at the end of each row a defined value.
    rows_.assign(static_cast<std::size_t>(rowBytes * rows), 0);
    format_.layout.Convert(surface, width_, chunk, rows_.data(), rowBytes);
    // xcb no longer needs the data once the call returns, so the next chunk can reuse rows_.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(chunk.left),
                  static_cast<std::int16_t>(chunk.top), 0, format_.depth,
                  static_cast<std::uint32_t>(rows_.size()), rows_.data());
  }
}
