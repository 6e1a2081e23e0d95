// Finding a frame's distinct lines and walking them for their survivors.
#include "platform/raster/frame_learning.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "platform/raster/line_raster.h"

namespace {

std::size_t SlotOf(PackedLine line, std::size_t mask) {
  return static_cast<std::size_t>((line * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

}  // namespace

void FrameLearner::FindDistinct(const PackedLine* lines, std::size_t count) {
  // At most half full.
  std::size_t slots = 1024;
  while (slots < 2 * count) slots *= 2;
  if (slots_.size() < slots) slots_.resize(slots);
  std::fill_n(slots_.begin(), slots, 0u);
  const std::size_t mask = slots - 1;
  distinct_.clear();
  for (std::size_t i = count; i-- > 0;) {
    const PackedLine line = lines[i];
    std::size_t slot = SlotOf(line, mask);
    for (;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) {
        slots_[slot] = static_cast<std::uint32_t>(i) + 1;
        distinct_.push_back(static_cast<std::uint32_t>(i));
        break;
      }
      if (lines[held - 1] == line) break;
    }
  }
}

void FrameLearner::Learn(const PackedLine* lines, std::size_t count, const std::uint32_t* pixels,
                         std::int32_t width, std::int32_t height, std::size_t frame,
                         SurvivorStore& store) {
  assert(count < 0xFFFFFFFFu);
  FindDistinct(lines, count);
  const TRect clip{0, 0, width, height};
  const std::size_t marksPerRow = static_cast<std::size_t>(SurvivorStore::TilesPerRow(width));
  const std::size_t marks = marksPerRow * static_cast<std::size_t>(std::max(height, 0));
  if (marksPerRow != marksPerRow_ || marks != marks_.size()) {
    marksPerRow_ = marksPerRow;
    marks_.assign(marks, 0);
  }
  // Every pixel the frame paints is one line's survivor: the survivors
  // give the frame's damage cell by cell.
  damage_.SetSize(width, height);
  for (const std::uint32_t owner : distinct_) {
    const LineSpan span = ClipLine(PackedFrom(lines[owner]), PackedTo(lines[owner]), clip);
    if (span.count == 0) continue;
    // The walk of TraceSpan.
    const std::ptrdiff_t major = span.majorSign * (span.xMajor ? 1 : std::ptrdiff_t{width});
    const std::ptrdiff_t minor = span.minorSign * (span.xMajor ? std::ptrdiff_t{width} : 1);
    std::ptrdiff_t index = span.first.x + std::ptrdiff_t{span.first.y} * width;
    TPoint at = span.first;
    const TPoint majorStep{span.xMajor ? span.majorSign : 0, span.xMajor ? 0 : span.majorSign};
    const TPoint minorStep{span.xMajor ? 0 : span.minorSign, span.xMajor ? span.minorSign : 0};
    std::int64_t error = span.error;
    for (std::uint32_t step = 0;; ++step) {
      if (pixels[index] == owner) {
        marks_[static_cast<std::size_t>(at.y) * marksPerRow_ +
               static_cast<std::size_t>(at.x >> SurvivorStore::kTileShift)] |=
            static_cast<std::uint16_t>(1u << (at.x & (SurvivorStore::kTileSize - 1)));
        damage_.AddPixel(at.x, at.y);
      }
      if (step + 1 == span.count) break;
      index += major;
      at.x += majorStep.x;
      at.y += majorStep.y;
      error -= span.errorStep;
      if (error < 0) {
        error += span.errorReset;
        index += minor;
        at.x += minorStep.x;
        at.y += minorStep.y;
      }
    }
  }
  damage_.Take(rects_);
  TRect box{};
  for (const TRect& rect : rects_) box = Union(box, rect);
  store.BeginFrame();
  StoreTiles(pixels, width, height, box, store);
  store.EndFrame(frame, rects_);
}

void FrameLearner::StoreTiles(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                              TRect box, SurvivorStore& store) {
  if (box.Empty()) return;
  constexpr std::int32_t kShift = SurvivorStore::kTileShift;
  constexpr std::int32_t kSize = SurvivorStore::kTileSize;
  const std::uint32_t tilesPerRow = static_cast<std::uint32_t>(SurvivorStore::TilesPerRow(width));
  for (std::int32_t tileY = box.top >> kShift; tileY <= (box.bottom - 1) >> kShift; ++tileY) {
    const std::int32_t top = tileY << kShift;
    const std::int32_t rows = std::min(kSize, height - top);
    for (std::int32_t tileX = box.left >> kShift; tileX <= (box.right - 1) >> kShift; ++tileX) {
      std::uint16_t masks[kSize] = {};
      bool any = false;
      for (std::int32_t r = 0; r < rows; ++r) {
        std::uint16_t& word = marks_[static_cast<std::size_t>(top + r) * marksPerRow_ +
                                     static_cast<std::size_t>(tileX)];
        masks[r] = word;
        word = 0;
        any = any || masks[r] != 0;
      }
      if (!any) continue;
      std::size_t survivors = 0;
      for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint32_t* const row =
            pixels + static_cast<std::ptrdiff_t>(top + r) * width + (tileX << kShift);
        for (std::uint32_t mask = masks[r]; mask != 0; mask &= mask - 1) {
          tileOwners_[survivors++] = row[std::countr_zero(mask)];
        }
      }
      store.AddTile(
          static_cast<std::uint32_t>(tileY) * tilesPerRow + static_cast<std::uint32_t>(tileX),
          masks, tileOwners_);
    }
  }
}
