// Learning a frame's survivors by last-writer marking: the frame's lines
// are painted, by the surface's own path, in their owner numbers (the
// frame-relative number of each line's latest drawing, with kOwnerTag set)
// instead of their colours. A pixel then holds the number of the last line
// that covered it; and since a colour never has the tag's bit, the pixels
// that hold a tagged number are exactly the frame's survivors. The learner
// reads them off the frame's damage, tile by tile in address order (the
// order the store keeps them in), and hands each tile's survivors to the
// store with their owners: one pass over memory in address order, where
// walking each distinct line again to find its survivors would touch a
// cache line a row along every steep line.
//
// As it reads each survivor it writes the survivor's colour in its place,
// while the pixel is in the cache: that paints the frame, as painting it
// from the store would (every pixel the frame touches is a survivor of one
// of its lines), at a fraction of the cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/band_damage.h"
#include "platform/raster/survivor_store.h"

class FrameLearner {
 public:
  // The bit that marks a pixel value as an owner number: pixels are
  // 0x00RRGGBB, and a frame has fewer lines than 2^31.
  static constexpr std::uint32_t kOwnerTag = 0x80000000u;

  // Learns frame `frame` of `store` from `pixels` (rows of `width`,
  // `height` rows), whose survivors hold tagged owner numbers, all within
  // `damage` (BandDamage::Bands(): band by band, top to bottom), and paints
  // each survivor of owner n in pixel value colours[n]. The frame's damage
  // in the store is a box for each run of tiles, in a row of tiles, that it
  // paints in (gaps of one tile included).
  void Learn(const std::vector<PixelRect>& damage, const std::uint32_t* colours,
             std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::size_t frame,
             SurvivorStore& store);

 private:
  std::uint32_t tileOwners_[SurvivorStore::kTileSize * SurvivorStore::kTileSize];
  std::vector<PixelRect> runBoxes_;
};
