// Large pages for a big buffer that fills soon after it is made, such as
// the memo of a pass's trigonometry. Each 4 KiB page touched for the first
// time costs the kernel a fault; on a virtual machine such a fault costs
// 10 to 20 us, so the 3,500 pages of that memo cost the program's first
// pass 40 to 70 ms. Backed by 2 MiB pages where the kernel offers them
// (Linux, transparent huge pages on request), the same memory faults
// seven times. Elsewhere, and where the kernel declines, nothing changes.
//
// Only whole large pages inside a buffer are asked for, so a buffer that is
// filled only in part holds at most one large page it does not use.
#pragma once

#include <cstddef>
#include <cstdint>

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
