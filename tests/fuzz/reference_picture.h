// What a drawing surface must hold, by the fuzzers' own rule: lines painted
// in order by reference_line.h, later ones over earlier ones, and the box of
// the pixels painted since it was last taken. One picture serves every
// input: its storage only grows, and is cleared with memset, which under
// ASan is many times quicker than a loop of checked stores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster/raster_types.h"
#include "reference_line.h"

class ReferencePicture {
 public:
  explicit ReferencePicture(PixelSize size) { Resize(size); }

  // A new size, all black, nothing painted since.
  void Resize(PixelSize size) {
    width_ = std::max(size.width, 0);
    height_ = std::max(size.height, 0);
    area_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (pixels_.size() < area_) pixels_.resize(area_);
    if (area_ > 0) std::memset(pixels_.data(), 0, area_ * sizeof(std::uint32_t));
    painted_ = {};
  }

  void Draw(PixelPoint from, PixelPoint to, std::uint32_t pixel) {
    reference::ForEachVisiblePixel(from.x, from.y, to.x, to.y, width_, height_,
                                   [this, pixel](std::int32_t x, std::int32_t y) {
                                     pixels_[Index(x, y)] = pixel;
                                     if (painted_.Empty()) {
                                       painted_ = {x, y, x + 1, y + 1};
                                       return;
                                     }
                                     painted_.left = std::min(painted_.left, x);
                                     painted_.top = std::min(painted_.top, y);
                                     painted_.right = std::max(painted_.right, x + 1);
                                     painted_.bottom = std::max(painted_.bottom, y + 1);
                                   });
  }

  // The box of the pixels painted since it was last taken.
  PixelRect TakePainted() {
    const PixelRect painted = painted_;
    painted_ = {};
    return painted;
  }

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
  // Width() x Height() pixels, row-major.
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::size_t Area() const { return area_; }

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t area_ = 0;
  std::vector<std::uint32_t> pixels_;  // the first area_ are the picture
  PixelRect painted_;
};
