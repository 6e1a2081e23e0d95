// Fetching a rectangle of pixels into the cache ahead of painting it: the
// cache lines of its rows in order, a few at a time, so that the fetches
// ride along with other work instead of waiting in one burst. Only a hint to
// the processor: nothing is read or written, and a fetch never faults.
#pragma once

#include <cassert>
#include <cstdint>

class RegionFetch {
 public:
  RegionFetch() = default;

  // Rows [top, top + rows) and columns [left, right) of a row-major buffer
  // with rows of rowLength pixels; nothing to fetch when either extent is
  // not positive. The rectangle must lie in the buffer.
  RegionFetch(const std::uint32_t* pixels, std::int32_t rowLength, std::int32_t top,
              std::int32_t rows, std::int32_t left, std::int32_t right) {
    if (rows <= 0 || right <= left) return;
    assert(top >= 0 && left >= 0 && right <= rowLength);
    stride_ = static_cast<std::uintptr_t>(rowLength) * sizeof(std::uint32_t);
    first_ = reinterpret_cast<std::uintptr_t>(pixels) + static_cast<std::uintptr_t>(top) * stride_ +
             static_cast<std::uintptr_t>(left) * sizeof(std::uint32_t);
    last_ = first_ + static_cast<std::uintptr_t>(right - 1 - left) * sizeof(std::uint32_t);
    at_ = LineOf(first_);
    rowsLeft_ = rows;
  }

  bool Done() const { return rowsLeft_ == 0; }

  // The address of the next cache line, row by row, each line of a row
  // once; only while not Done().
  std::uintptr_t Next() {
    assert(!Done());
    const std::uintptr_t line = at_;
    at_ += kLineBytes;
    if (at_ > last_) {
      first_ += stride_;
      last_ += stride_;
      at_ = LineOf(first_);
      --rowsLeft_;
    }
    return line;
  }

  // Fetches the next `count` lines for writing, or as many as are left.
  void Fetch(int count) {
    for (; count > 0 && !Done(); --count) {
      __builtin_prefetch(reinterpret_cast<const void*>(Next()), 1);
    }
  }

  static constexpr std::uintptr_t kLineBytes = 64;

 private:
  static std::uintptr_t LineOf(std::uintptr_t address) { return address & ~(kLineBytes - 1); }

  std::uintptr_t at_ = 0;     // the next line
  std::uintptr_t first_ = 0;  // the first and last pixels of its row
  std::uintptr_t last_ = 0;
  std::uintptr_t stride_ = 0;
  std::int32_t rowsLeft_ = 0;
};
