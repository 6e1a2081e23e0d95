// What a pass learned about its frames: for each frame, the pixels left at
// its end (its survivors), each with its owner, the frame-relative number of
// the latest drawing of the line that left it, which gives its colour.
// Painting a frame from here writes each survivor once, in the colour its
// owner has in the pass being painted, and leaves the surface as drawing the
// frame's lines one by one would.
//
// Survivors are kept in address order, by tiles of 16 x 16 pixels: tiles
// row by row of tiles, each left to right, and within a tile its pixels row
// by row. Painting in that order writes each cache line of the surface once
// a frame, in a stream, where painting line by line scatters its writes
// over the frame's whole area, a row apart along a steep line (a frame's
// survivors nearly fill their area, so most tiles are whole; what it saves
// is in docs/performance.md). A tile is:
// - its step from the frame's tile before (tiles counted row by row of
//   tiles, TilesPerRow() a row) as an LEB128 number, from 0 for the first;
// - a byte with its first row holding survivors (high nibble) and how many
//   rows from there on hold any, less one (low nibble);
// - a byte with the number of distinct owners less one (a tile has at most
//   256 pixels), and a byte of flags: every pixel of those rows a survivor
//   (then no row masks follow), and six-bit indices;
// - unless every pixel is, a 16-bit mask for each of those rows, bit x for
//   column x;
// - its owners, ascending: the first as an LEB128 number, each next as a
//   byte, its step from the one before, or, for a step of 256 or more, a 0
//   and the step as an LEB128 number;
// - for each survivor in order, the index of its owner among them: six bits
//   each, four in three bytes, where there are at most 64 owners, else a
//   byte each.
// A tile's survivors share far fewer owners than they are, close together,
// so a survivor takes little more than a byte (docs/performance.md).
//
// Each frame's tiles are kept in a buffer of its own. A frame learned again
// is written into a spare buffer that then takes the old one's place, the old
// one becoming the spare: learning again never leaves bytes behind, and the
// store holds what its learned frames need plus one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/raster/line_raster.h"

class SurvivorStore {
 public:
  static constexpr std::int32_t kTileShift = 4;
  static constexpr std::int32_t kTileSize = std::int32_t{1} << kTileShift;
  // Tiles in a row of tiles on a surface `width` pixels wide.
  static std::int32_t TilesPerRow(std::int32_t width) {
    return (width + kTileSize - 1) >> kTileShift;
  }

  // Frames are numbered as the record's (pass_record.h): frame n ends at
  // the record's cut n. Each is learned or not.
  bool Learned(std::size_t frame) const { return frame < frames_.size() && frames_[frame].learned; }
  // The damage of a learned frame, a box for each run of tiles it paints in
  // (frame_learning.h): together, every pixel its lines paint.
  const std::vector<PixelRect>& Damage(std::size_t frame) const { return frames_[frame].damage; }
  std::size_t Survivors(std::size_t frame) const { return frames_[frame].survivors; }

  // Learning frame `frame`: BeginFrame(), AddTile() for each tile holding
  // survivors, in address order, EndFrame().
  void BeginFrame();
  // Tile number `tile` (tiles counted row by row, TilesPerRow() a row), with
  // rows[r] holding bit x for a survivor in the tile's row r, column x;
  // owners[i] is the owner of its i-th survivor in address order, one for
  // each bit set.
  void AddTile(std::uint32_t tile, const std::uint16_t (&rows)[kTileSize],
               const std::uint32_t* owners);
  void EndFrame(std::size_t frame, const std::vector<PixelRect>& damage);

  // Frames from `frames` on are no longer learned.
  void KeepFrames(std::size_t frames);
  // No frame is learned; what they held is freed.
  void Clear();
  // Forgets everything, memory included.
  void Release();
  // Bytes held for learned frames, their unused room included.
  std::size_t HeldBytes() const;

  // Paints learned frame `frame` into `pixels`, rows of `width` (the width
  // it was learned at): each owner `n` in pixel value colours[n].
  void Paint(std::size_t frame, const std::uint32_t* colours, std::uint32_t* pixels,
             std::int32_t width) const;

 private:
  // Bytes that a resize leaves as they are, unwritten: a tile is written
  // into room made for the most it can take, then cut to what it took.
  template <class T>
  struct UnwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <class U>
    explicit UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
      ::new (static_cast<void*>(at)) U;
    }
  };
  using Bytes = std::vector<std::uint8_t, UnwrittenAllocator<std::uint8_t>>;

  struct Frame {
    bool learned = false;
    std::size_t tiles = 0;
    std::size_t survivors = 0;
    Bytes bytes;
    std::vector<PixelRect> damage;
  };

  std::vector<Frame> frames_;
  // The frame being learned; between frames, the spare buffer.
  Frame learning_;
  std::uint32_t lastTile_ = 0;  // of the last tile added to it
  // The tile being added: its distinct owners, ascending, and each one's
  // index among them, by owner (valid where ownerMark_ is markNow_).
  std::vector<std::uint32_t> distinct_;
  std::vector<std::uint8_t> ownerIndex_;
  std::vector<std::uint32_t> ownerMark_;
  std::uint32_t markNow_ = 0;
};
