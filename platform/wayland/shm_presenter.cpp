// Buffers in memfds, their stale rectangles, and the commit of a frame.
#include "platform/wayland/shm_presenter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/wayland/wayland_connection.h"

namespace {

constexpr std::size_t kMostBuffers = 2;
// Past this many stale rectangles a buffer takes their bounding box: fewer
// copies of little more. A replayed frame is 200 or so (a box for each run
// of tiles), and a buffer takes two frames' between its turns.
constexpr std::size_t kMostStaleRects = 1024;

PixelRect Bounds(const std::vector<PixelRect>& rects) {
  PixelRect box;
  for (const PixelRect& r : rects) box = Union(box, r);
  return box;
}

}  // namespace

struct ShmPresenter::Buffer {
  ShmPresenter* owner = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  PixelSize size;
  bool busy = false;     // the compositor holds it
  bool retired = false;  // of an old size: destroyed once released
  // What changed since it was last shown.
  std::vector<PixelRect> stale;

  ~Buffer() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (pixels != nullptr) munmap(pixels, bytes);
  }
};

ShmPresenter::ShmPresenter(WaylandConnection& connection, wl_surface* surface)
    : connection_(connection), surface_(surface) {}

ShmPresenter::~ShmPresenter() {
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
}

void ShmPresenter::Released(void* data, wl_buffer* /*buffer*/) {
  auto* released = static_cast<Buffer*>(data);
  released->busy = false;
  if (released->retired) {
    auto& buffers = released->owner->buffers_;
    std::erase_if(buffers, [released](const auto& b) { return b.get() == released; });
  }
}

void ShmPresenter::FrameDone(void* data, wl_callback* callback, std::uint32_t /*time*/) {
  auto* self = static_cast<ShmPresenter*>(data);
  wl_callback_destroy(callback);
  self->frameCallback_ = nullptr;
}

void ShmPresenter::DropBuffersNotOfSize(PixelSize size) {
  std::erase_if(buffers_, [size](const auto& b) {
    if (b->size == size) return false;
    b->retired = true;
    return !b->busy;
  });
}

ShmPresenter::Buffer* ShmPresenter::FreeBuffer(PixelSize size) {
  const auto free = [this, size]() -> Buffer* {
    for (const auto& b : buffers_) {
      if (!b->busy && !b->retired && b->size == size) return b.get();
    }
    return nullptr;
  };
  if (Buffer* found = free()) return found;
  const auto live =
      std::count_if(buffers_.begin(), buffers_.end(), [](const auto& b) { return !b->retired; });
  if (static_cast<std::size_t>(live) >= kMostBuffers) {
    // Both held: the compositor lets the older go once it has taken the
    // newer, which it has been sent.
    connection_.PumpFrameQueue(std::chrono::steady_clock::time_point::max(),
                               [&free] { return free() == nullptr; });
    return free();
  }
  auto made = std::make_unique<Buffer>();
  made->owner = this;
  made->size = size;
  const std::int32_t stride = size.width * 4;
  made->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
  const int fd = memfd_create("pelimor-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(made->bytes)) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot make a frame buffer: " + std::string(std::strerror(errno)));
  }
  void* mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    throw std::runtime_error("cannot map a frame buffer: " + std::string(std::strerror(errno)));
  }
  // Its size is fixed for good, so the compositor never sees it shrink.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  made->pixels = static_cast<std::uint32_t*>(mapped);
  wl_shm_pool* pool =
      wl_shm_create_pool(connection_.Shm(), fd, static_cast<std::int32_t>(made->bytes));
  made->buffer =
      wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(made->buffer), connection_.FrameQueue());
  static const wl_buffer_listener listener = {Released};
  wl_buffer_add_listener(made->buffer, &listener, made.get());
  // A new buffer holds nothing yet: all of it is stale.
  made->stale.push_back({0, 0, size.width, size.height});
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

void ShmPresenter::Present(const std::uint32_t* pixels, PixelSize size,
                           const std::vector<PixelRect>& rects) {
  if (!ready_ || connection_.Lost() || size.width <= 0 || size.height <= 0 || rects.empty()) return;
  DropBuffersNotOfSize(size);
  // The compositor's next frame, or the clock's. A callback may come a
  // little after its frame's time, so the clock waits two frames for it; a
  // hidden surface gets none, and from then on the clock's own frame paces
  // it, so that its passes take as long as shown ones, not twice as long.
  const auto wait = unanswered_ ? interval_ : 2 * interval_;
  connection_.PumpFrameQueue(lastCommit_ + wait, [this] { return frameCallback_ != nullptr; });
  unanswered_ = frameCallback_ != nullptr;
  Buffer* buffer = FreeBuffer(size);
  if (buffer == nullptr) return;  // lost, or an end signal came while waiting
  for (const auto& b : buffers_) {
    if (b->retired) continue;
    b->stale.insert(b->stale.end(), rects.begin(), rects.end());
    if (b->stale.size() > kMostStaleRects) b->stale.assign(1, Bounds(b->stale));
  }
  const auto width = static_cast<std::size_t>(size.width);
  for (const PixelRect& r : buffer->stale) {
    const auto columns = static_cast<std::size_t>(r.right - r.left) * sizeof(std::uint32_t);
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.left);
      std::memcpy(buffer->pixels + at, pixels + at, columns);
    }
  }
  buffer->stale.clear();
  // A replayed frame comes as a box for every run of tiles it paints in,
  // a hundred or more, and a compositor draws every damaged rectangle on
  // its own: the damage goes as a box a band of rows, as the lines' does.
  bands_.SetHeight(size.height);
  for (const PixelRect& r : rects) bands_.Add(r);
  bands_.Take(damage_);
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  // Buffer and surface coordinates are the same at scale 1; damage in
  // buffer pixels needs version 4.
  const bool inBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4;
  for (const PixelRect& r : damage_) {
    (inBuffer ? wl_surface_damage_buffer : wl_surface_damage)(surface_, r.left, r.top,
                                                              r.right - r.left, r.bottom - r.top);
  }
  if (frameCallback_ == nullptr) {
    frameCallback_ = wl_surface_frame(surface_);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(frameCallback_), connection_.FrameQueue());
    static const wl_callback_listener listener = {FrameDone};
    wl_callback_add_listener(frameCallback_, &listener, this);
  }
  wl_surface_commit(surface_);
  buffer->busy = true;
  lastCommit_ = std::chrono::steady_clock::now();
  connection_.Flush();
}
