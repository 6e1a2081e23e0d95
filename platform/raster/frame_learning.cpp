// Reading a frame's survivors off its pixels, tile by tile.
#include "platform/raster/frame_learning.h"

#include <algorithm>
#include <bit>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int32_t kShift = SurvivorStore::kTileShift;
constexpr std::int32_t kSize = SurvivorStore::kTileSize;
static_assert(kSize == 16, "a row of a tile is read as four groups of four pixels");
// A run of tiles in a row goes on over this many tiles with no survivor: a
// box for every gap would leave the display server more boxes to clip to
// for few pixels. At 1920 x 1080 the runs hold 13.8 M pixels a pass, where
// a box a band of 32 rows held 19.3 M, for 12.1 M survivors.
constexpr std::int32_t kMostTilesBetween = 1;

// Bit x set where row[x], of a whole tile's row, holds an owner number.
std::uint32_t OwnerMask(const std::uint32_t* row) {
#if defined(__SSE2__)
  // The tag is the sign bit: four pixels' signs at a time.
  std::uint32_t mask = 0;
  for (int group = 0; group < 4; ++group) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * group));
    mask |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(four))) << (4 * group);
  }
  return mask;
#else
  std::uint32_t mask = 0;
  for (int x = 0; x < kSize; ++x) mask |= (row[x] >> 31) << x;
  return mask;
#endif
}

// The same for the first `columns` pixels of a row cut short by the
// surface's right edge.
std::uint32_t OwnerMask(const std::uint32_t* row, std::int32_t columns) {
  std::uint32_t mask = 0;
  for (std::int32_t x = 0; x < columns; ++x) mask |= (row[x] >> 31) << x;
  return mask;
}

}  // namespace

void FrameLearner::Learn(const std::vector<PixelRect>& damage, const std::uint32_t* colours,
                         std::uint32_t* pixels, std::int32_t width,
                         [[maybe_unused]] std::int32_t height, std::size_t frame,
                         SurvivorStore& store) {
  runBoxes_.clear();
  store.BeginFrame();
  const auto tilesPerRow = static_cast<std::uint32_t>(SurvivorStore::TilesPerRow(width));
  [[maybe_unused]] std::int32_t lastTileRow = -1;
  for (const PixelRect& band : damage) {
    assert(band.left >= 0 && band.top >= 0 && band.right <= width && band.bottom <= height);
    if (band.Empty()) continue;
    for (std::int32_t tileY = band.top >> kShift; tileY <= (band.bottom - 1) >> kShift; ++tileY) {
      // Bands are whole tile rows apart: no tile row is read twice.
      assert(tileY > lastTileRow);
      lastTileRow = tileY;
      const std::int32_t top = tileY << kShift;
      const std::int32_t firstRow = std::max(band.top, top) - top;
      const std::int32_t endRow = std::min(band.bottom, top + kSize) - top;
      for (std::int32_t tileX = band.left >> kShift; tileX <= (band.right - 1) >> kShift; ++tileX) {
        const std::int32_t left = tileX << kShift;
        const std::int32_t columns = std::min(kSize, width - left);
        std::uint32_t* const tile = pixels + static_cast<std::ptrdiff_t>(top) * width + left;
        std::uint16_t masks[kSize] = {};
        std::uint32_t any = 0;
        for (std::int32_t r = firstRow; r < endRow; ++r) {
          const std::uint32_t* const row = tile + static_cast<std::ptrdiff_t>(r) * width;
          const std::uint32_t mask = columns == kSize ? OwnerMask(row) : OwnerMask(row, columns);
          masks[r] = static_cast<std::uint16_t>(mask);
          any |= mask;
        }
        if (any == 0) continue;
        std::size_t survivors = 0;
        std::int32_t rowsFrom = kSize, rowsTo = 0;
        for (std::int32_t r = firstRow; r < endRow; ++r) {
          if (masks[r] == 0) continue;
          rowsFrom = std::min(rowsFrom, r);
          rowsTo = r + 1;
          std::uint32_t* const row = tile + static_cast<std::ptrdiff_t>(r) * width;
          for (std::uint32_t mask = masks[r]; mask != 0; mask &= mask - 1) {
            std::uint32_t& pixel = row[std::countr_zero(mask)];
            const std::uint32_t owner = pixel & ~kOwnerTag;
            tileOwners_[survivors++] = owner;
            pixel = colours[owner];
          }
        }
        store.AddTile(
            static_cast<std::uint32_t>(tileY) * tilesPerRow + static_cast<std::uint32_t>(tileX),
            masks, tileOwners_);
        // Every pixel the frame paints is one line's survivor: the
        // survivors' boxes give the frame's damage, a box for each run of
        // tiles in a row of tiles. Tiles come in address order, so a run's
        // tiles come together.
        const PixelRect box{left + std::countr_zero(any), top + rowsFrom,
                            left + 32 - std::countl_zero(any), top + rowsTo};
        // The last run's right edge lies in the last tile added to it.
        if (!runBoxes_.empty() && runBoxes_.back().top >> kShift == tileY &&
            tileX - ((runBoxes_.back().right - 1) >> kShift) <= kMostTilesBetween + 1) {
          runBoxes_.back() = Union(runBoxes_.back(), box);
        } else {
          runBoxes_.push_back(box);
        }
      }
    }
  }
  store.EndFrame(frame, runBoxes_);
}
