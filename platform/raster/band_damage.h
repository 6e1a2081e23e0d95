// What a surface has painted since its damage was last taken, as bands of
// rows: for each band of kBandRows rows, the columns painted in it. A frame
// of the figure covers much less of the screen than its bounding box (the
// pentagons narrow towards their tops and bottoms), and presenting a frame
// copies what is damaged: bands copy a good deal less than one box a frame
// (docs/performance.md has the figures).
//
// A box added to the damage widens every band it crosses to its columns and
// to the rows it has there; a box within one band widens that band only.
//
// A replayed frame's damage is known exactly when it is learned: boxes that
// hug the tiles it paints, a run of tiles in a row of tiles each
// (frame_learning.h). They are kept as they are, beside the bands, since a
// band of the figure is often two or three runs with nothing between: the
// display server copies a third less.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/raster/line_raster.h"

class BandDamage {
 public:
  static constexpr std::int32_t kBandShift = 5;
  static constexpr std::int32_t kBandRows = std::int32_t{1} << kBandShift;

  // How many bands `height` rows make (a negative height counts as 0).
  static std::size_t BandsOf(std::int32_t height) {
    return static_cast<std::size_t>((std::max(height, std::int32_t{0}) + kBandRows - 1) >>
                                    kBandShift);
  }

  // For a surface of `height` rows; no damage.
  void SetHeight(std::int32_t height) {
    const std::size_t bands = BandsOf(height);
    left_.assign(bands, kNone);
    right_.assign(bands, 0);
    top_.assign(bands, kNone);
    bottom_.assign(bands, 0);
    exact_.clear();
    box_ = {};
  }

  // `box` lies within the surface's rows.
  void Add(const PixelRect& box) {
    if (box.Empty()) return;
    AddToBands(box);
  }

  // `box` lies within the surface's rows and holds only damaged pixels
  // (but for a few): kept as it is.
  void AddExact(const PixelRect& box) {
    if (box.Empty()) return;
    exact_.push_back(box);
    box_ = Union(box_, box);
  }

  // The bounding box of everything damaged.
  const PixelRect& Box() const { return box_; }

  // A rectangle for each damaged band, top to bottom, into `bands` (emptied
  // first), without the exact boxes. The damage stays.
  void Bands(std::vector<PixelRect>& bands) const {
    bands.clear();
    if (box_.Empty()) return;
    for (std::int32_t band = box_.top >> kBandShift; band <= (box_.bottom - 1) >> kBandShift;
         ++band) {
      const auto at = static_cast<std::size_t>(band);
      if (right_[at] > left_[at]) bands.push_back({left_[at], top_[at], right_[at], bottom_[at]});
    }
  }

  // One rectangle for each damaged band, top to bottom, then the exact
  // boxes, into `rects` (emptied first); then no damage. The rectangles
  // together hold every damaged pixel; they may overlap.
  void Take(std::vector<PixelRect>& rects) {
    Bands(rects);
    rects.insert(rects.end(), exact_.begin(), exact_.end());
    TakeBox();
  }

  // No damage; the box it had.
  PixelRect TakeBox() {
    const PixelRect box = box_;
    if (!box.Empty()) {
      std::fill(left_.begin() + (box.top >> kBandShift),
                left_.begin() + ((box.bottom - 1) >> kBandShift) + 1, kNone);
      std::fill(right_.begin() + (box.top >> kBandShift),
                right_.begin() + ((box.bottom - 1) >> kBandShift) + 1, 0);
      std::fill(top_.begin() + (box.top >> kBandShift),
                top_.begin() + ((box.bottom - 1) >> kBandShift) + 1, kNone);
      std::fill(bottom_.begin() + (box.top >> kBandShift),
                bottom_.begin() + ((box.bottom - 1) >> kBandShift) + 1, 0);
    }
    exact_.clear();
    box_ = {};
    return box;
  }

 private:
  static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();

  void AddToBands(const PixelRect& box) {
    for (std::int32_t band = box.top >> kBandShift; band <= (box.bottom - 1) >> kBandShift;
         ++band) {
      const auto at = static_cast<std::size_t>(band);
      left_[at] = std::min(left_[at], box.left);
      right_[at] = std::max(right_[at], box.right);
      top_[at] = std::min(top_[at], std::max(box.top, band << kBandShift));
      bottom_[at] = std::max(bottom_[at], std::min(box.bottom, (band + 1) << kBandShift));
    }
    box_ = Union(box_, box);
  }

  std::vector<std::int32_t> left_;
  std::vector<std::int32_t> right_;
  std::vector<std::int32_t> top_;
  std::vector<std::int32_t> bottom_;
  std::vector<PixelRect> exact_;
  PixelRect box_;
};
