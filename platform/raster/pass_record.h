// The record of the last pass: every line it drew, in order, packed in 16-bit
// end points (8 bytes a line), the line count at each of its frame cuts, and
// the surface size it was drawn at. A later pass is compared with it line by
// line. Storage for the longest pass recorded is reserved once and filled
// as lines come, so only the pages a pass uses are ever resident, and the
// record never moves while it grows. A pass fills it within a second, so
// its room is large pages, all but the last mebibyte, which a pass fills
// only in part (platform/memory/large_pages.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/memory/large_pages.h"
#include "platform/raster/raster_types.h"

// A line's two end points, 16 bits each coordinate, in one word: equal lines
// have equal words.
using PackedLine = std::uint64_t;

// The packed line, or nothing when a coordinate does not fit 16 bits. Every
// line of a repeating pass is packed to be compared: it is inline.
inline std::optional<PackedLine> PackLine(PixelPoint from, PixelPoint to) {
  const auto fits = [](std::int32_t value) {
    return value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
  };
  const auto bits = [](std::int32_t value) -> std::uint64_t {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  };
  if (!(fits(from.x) && fits(from.y) && fits(to.x) && fits(to.y))) return std::nullopt;
  return bits(from.x) | bits(from.y) << 16 | bits(to.x) << 32 | bits(to.y) << 48;
}
PixelPoint PackedFrom(PackedLine line);
PixelPoint PackedTo(PackedLine line);

class PassRecord {
 public:
  // Lines recorded at most: a pass is 900,000. The room is 7 MiB: three
  // large pages and one mebibyte of small ones.
  static constexpr std::size_t kMostLines = (std::size_t{7} << 20) / sizeof(PackedLine);

  std::size_t Lines() const { return lines_.size(); }
  PackedLine Line(std::size_t index) const { return lines_[index]; }
  const PackedLine* LinesFrom(std::size_t index) const { return lines_.data() + index; }

  // Cuts: the number of lines drawn when each frame ended, increasing.
  std::size_t Cuts() const { return cuts_.size(); }
  std::size_t Cut(std::size_t frame) const { return cuts_[frame]; }
  // The line where frame `frame` begins: the cut before it, or 0.
  std::size_t FrameBegin(std::size_t frame) const { return frame == 0 ? 0 : cuts_[frame - 1]; }

  PixelSize Size() const { return size_; }

  // Starts an empty record of a pass at `size`.
  void Start(PixelSize size);
  // Adds a line; false, adding nothing, when the record is full.
  bool Add(PackedLine line);
  void AddCut() { cuts_.push_back(lines_.size()); }
  // Keeps the first `lines` lines (no fewer than the cuts count).
  void KeepLines(std::size_t lines);
  // Keeps the first `cuts` cuts (lines are kept).
  void KeepCuts(std::size_t cuts) { cuts_.resize(cuts); }
  // Forgets every line and cut, and the size. The room for lines stays:
  // the next pass records into it at once, and taking it anew would cost
  // its pages' faults again (and, in the sanitizer builds, mapping 7 MiB
  // for every new size).
  void Clear();

 private:
  using LineStore = std::vector<PackedLine, LargePageAllocator<PackedLine>>;
  LineStore lines_;
  std::vector<std::size_t> cuts_;
  PixelSize size_;
};
