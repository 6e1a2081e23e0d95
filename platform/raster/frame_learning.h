// Learning a frame's survivors by last-writer marking: the frame's lines
// are painted, by the surface's own path, in their owner numbers (the
// frame-relative number of each line's latest drawing) instead of their
// colours. A pixel then holds the number of the last line that covered it,
// so a line's survivors are the pixels of its walk that hold its own number.
// The learner walks each distinct line once more (ClipLine and the walk of
// TraceSpan) and marks its survivors in a bitmap, a bit a pixel; it finds
// the distinct lines, each with its latest drawing, by a hash set of their
// packed end points, going through the frame from its end. Then it hands the
// marked pixels to the store tile by tile, in address order, each with the
// owner number it holds, and clears the marks as it goes.
//
// The pixels are left holding owner numbers: painting the learned frame in
// its colours writes every one of them again, since every pixel a frame
// touches is a survivor of one of its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/band_damage.h"
#include "platform/raster/pass_record.h"
#include "platform/raster/survivor_store.h"

class FrameLearner {
 public:
  // Learns the frame of `count` lines from `lines` as frame `frame` of
  // `store`; `pixels` (rows of `width`, `height` rows) hold owner numbers.
  void Learn(const PackedLine* lines, std::size_t count, const std::uint32_t* pixels,
             std::int32_t width, std::int32_t height, std::size_t frame, SurvivorStore& store);

 private:
  // The frame-relative numbers of the distinct lines' latest drawings,
  // latest first.
  void FindDistinct(const PackedLine* lines, std::size_t count);

  // Hands the marked pixels inside `box` to `store`, tile by tile.
  void StoreTiles(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, TRect box,
                  SurvivorStore& store);

  std::vector<std::uint32_t> slots_;  // a line's number + 1, 0 when free
  std::vector<std::uint32_t> distinct_;
  // A bit for each pixel, set for a survivor: a 16-bit word for each tile's
  // stretch of a row, marksPerRow_ words a row; clear between frames.
  std::vector<std::uint16_t> marks_;
  std::size_t marksPerRow_ = 0;
  std::uint32_t tileOwners_[SurvivorStore::kTileSize * SurvivorStore::kTileSize];
  CellDamage damage_;
  std::vector<TRect> rects_;
};
