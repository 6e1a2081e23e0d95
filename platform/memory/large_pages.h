// Large pages for big buffers that fill soon after they are made: the memo
// of a pass's trigonometry and the record of its lines. Each 4 KiB page
// touched for the first time costs the kernel a fault, dear on a virtual
// machine, and those two have thousands of pages: their faults would weigh
// on the program's first pass (docs/performance.md). Backed by 2 MiB pages
// where the kernel offers them (Linux, transparent huge pages on request),
// the same memory faults a few times. Elsewhere, and where the kernel
// declines, nothing changes.
//
// Only whole large pages inside a buffer are asked for, so a buffer that is
// filled only in part holds at most one large page it does not use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

inline constexpr std::size_t kLargePageBytes = std::size_t{1} << 21;

// Asks for the whole large pages inside [data, data + bytes) to be backed
// by large pages once they are touched. Harmless anywhere: it only advises.
inline void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kLargePageBytes - 1);
  if (first < last) {
    // A kernel without transparent huge pages refuses, and the pages stay
    // small: nothing to report.
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// An allocator whose blocks of a large page or more start on a large-page
// boundary and are advised as above; smaller ones are plain.
template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  explicit LargePageAllocator(const LargePageAllocator<U>& /*other*/) {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargePageBytes) return std::allocator<T>().allocate(count);
    void* const data = ::operator new(bytes, std::align_val_t(kLargePageBytes));
    AdviseLargePages(data, bytes);
    return static_cast<T*>(data);
  }

  void deallocate(T* data, std::size_t count) {
    if (count * sizeof(T) < kLargePageBytes) {
      std::allocator<T>().deallocate(data, count);
    } else {
      ::operator delete(data, std::align_val_t(kLargePageBytes));
    }
  }

  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
};
