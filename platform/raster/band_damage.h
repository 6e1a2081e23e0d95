// What a surface has painted since its damage was last taken, as bands of
// rows: for each band of kBandRows rows, the columns painted in it. A frame
// of the figure covers much less of the screen than its bounding box (the
// pentagons narrow towards their tops and bottoms), and presenting a frame
// copies what is damaged: at 1920 x 1080, one box over a pass's frames is
// about 188 MB to copy, its 32-row bands about 141 MB.
//
// A box added to the damage widens every band it crosses to its columns and
// to the rows it has there; a box within one band widens that band only.
//
// A replayed frame's damage is known pixel by pixel when it is learned
// (CellDamage, below): each band is cut into cells of kCellColumns columns
// and presented as one rectangle for each run of cells that hold painted
// pixels, about 93 MB a pass at 1920 x 1080 for about 5,500 rectangles.
// Such rectangles are taken back as they were added, unless other damage
// comes with them, when they are folded into the bands.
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
    learned_.clear();
    box_ = {};
  }

  // `box` lies within the surface's rows.
  void Add(const TRect& box) {
    if (box.Empty()) return;
    FoldLearned();
    AddToBands(box);
  }

  // Rectangles learned for a frame (CellDamage::Take()): each within one
  // band, together covering every pixel the frame paints.
  void AddLearned(const std::vector<TRect>& rects) {
    if (box_.Empty()) {
      learned_.assign(rects.begin(), rects.end());
      for (const TRect& rect : learned_) box_ = Union(box_, rect);
      return;
    }
    FoldLearned();
    for (const TRect& rect : rects) AddToBands(rect);
  }

  // The bounding box of everything damaged.
  const TRect& Box() const { return box_; }

  // What Take() would give, with the learned rectangles of a band joined
  // into one: a rectangle for each damaged band, top to bottom, into
  // `bands` (emptied first). The damage stays.
  void Bands(std::vector<TRect>& bands) const {
    bands.clear();
    if (!learned_.empty()) {
      for (const TRect& rect : learned_) {
        if (!bands.empty() && bands.back().top >> kBandShift == rect.top >> kBandShift) {
          bands.back() = Union(bands.back(), rect);
        } else {
          bands.push_back(rect);
        }
      }
      return;
    }
    if (box_.Empty()) return;
    for (std::int32_t band = box_.top >> kBandShift; band <= (box_.bottom - 1) >> kBandShift;
         ++band) {
      const auto at = static_cast<std::size_t>(band);
      if (right_[at] > left_[at]) bands.push_back({left_[at], top_[at], right_[at], bottom_[at]});
    }
  }

  // One rectangle for each damaged band, top to bottom, or the learned
  // rectangles when nothing else was added, into `bands` (emptied first);
  // then no damage.
  void Take(std::vector<TRect>& bands) {
    bands.clear();
    if (!learned_.empty()) {
      bands.swap(learned_);  // leaves learned_ empty
      box_ = {};
      return;
    }
    if (!box_.Empty()) {
      for (std::int32_t band = box_.top >> kBandShift; band <= (box_.bottom - 1) >> kBandShift;
           ++band) {
        const auto at = static_cast<std::size_t>(band);
        if (right_[at] > left_[at]) bands.push_back({left_[at], top_[at], right_[at], bottom_[at]});
      }
    }
    TakeBox();
  }

  // No damage; the box it had.
  TRect TakeBox() {
    const TRect box = box_;
    if (!learned_.empty()) {
      learned_.clear();
    } else if (!box.Empty()) {
      std::fill(left_.begin() + (box.top >> kBandShift),
                left_.begin() + ((box.bottom - 1) >> kBandShift) + 1, kNone);
      std::fill(right_.begin() + (box.top >> kBandShift),
                right_.begin() + ((box.bottom - 1) >> kBandShift) + 1, 0);
      std::fill(top_.begin() + (box.top >> kBandShift),
                top_.begin() + ((box.bottom - 1) >> kBandShift) + 1, kNone);
      std::fill(bottom_.begin() + (box.top >> kBandShift),
                bottom_.begin() + ((box.bottom - 1) >> kBandShift) + 1, 0);
    }
    box_ = {};
    return box;
  }

 private:
  static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();

  // Learned rectangles held apart become band damage like any other.
  void FoldLearned() {
    if (learned_.empty()) return;
    for (const TRect& rect : learned_) AddToBands(rect);
    learned_.clear();
  }

  void AddToBands(const TRect& box) {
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
  // While only learned rectangles were added: those.
  std::vector<TRect> learned_;
  TRect box_;
};

// A frame's painted pixels, gathered while it is learned: for each band of
// BandDamage::kBandRows rows and each cell of kCellColumns columns in it,
// the box of the pixels painted there. Taken as a rectangle for each run of
// cells of a band that hold pixels, the run's box.
class CellDamage {
 public:
  static constexpr std::int32_t kCellShift = 5;
  static constexpr std::int32_t kCellColumns = std::int32_t{1} << kCellShift;

  // For a surface of `width` x `height`; nothing painted.
  void SetSize(std::int32_t width, std::int32_t height) {
    cellsPerBand_ = (std::max(width, std::int32_t{0}) + kCellColumns - 1) >> kCellShift;
    bands_ = static_cast<std::int32_t>(BandDamage::BandsOf(height));
    cells_.assign(static_cast<std::size_t>(cellsPerBand_) * static_cast<std::size_t>(bands_),
                  kEmpty);
  }

  // The pixel (x, y), within the surface, is painted.
  void AddPixel(std::int32_t x, std::int32_t y) { AddBox(TRect{x, y, x + 1, y + 1}); }
  // The pixels of `box`, which lies within one cell, are painted.
  void AddBox(const TRect& box) {
    TRect& cell = cells_[static_cast<std::size_t>(
        (box.top >> BandDamage::kBandShift) * cellsPerBand_ + (box.left >> kCellShift))];
    cell.left = std::min(cell.left, box.left);
    cell.right = std::max(cell.right, box.right);
    cell.top = std::min(cell.top, box.top);
    cell.bottom = std::max(cell.bottom, box.bottom);
  }

  // The runs' rectangles, band by band, left to right, into `rects`
  // (emptied first); then nothing painted. A look at every cell, a few
  // thousand, costs far less than keeping a box of the many pixels added.
  void Take(std::vector<TRect>& rects) {
    rects.clear();
    for (std::int32_t band = 0; band < bands_; ++band) {
      TRect* const row = cells_.data() + static_cast<std::ptrdiff_t>(band) * cellsPerBand_;
      TRect run{};
      for (std::int32_t at = 0; at < cellsPerBand_; ++at) {
        TRect& cell = row[at];
        if (cell.right > cell.left) {
          run = Union(run, cell);
          cell = kEmpty;
        } else if (!run.Empty()) {
          rects.push_back(run);
          run = {};
        }
      }
      if (!run.Empty()) rects.push_back(run);
    }
  }

 private:
  static constexpr TRect kEmpty{std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::max(), 0, 0};
  std::int32_t cellsPerBand_ = 0;
  std::int32_t bands_ = 0;
  std::vector<TRect> cells_;
};
