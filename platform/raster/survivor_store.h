// What a pass learned about its frames: for each frame, the pixels left at
// its end (its survivors), each written by the last line of the frame that
// covers it, grouped by that line. Painting a frame from here writes each
// survivor once, in the colour its line has in the pass being painted, and
// leaves the surface as drawing the frame's lines one by one would.
//
// A group is a survivor walk, a delta code along the line's own walk: a
// header (the owner: the frame-relative number of the line's latest
// drawing, which gives the colour; the first survivor's pixel offset; the
// line's direction, three bits for whether x is major and the signs of the
// major and minor steps), then one byte for each further survivor: the
// move from the survivor before, k major steps (high nibble, 1 to 15) and m
// minor ones (low nibble). A byte 0 ends the group; a byte 1 starts an
// escaped move, k and m as two LEB128 numbers, for moves too long for a
// byte. About one byte a survivor: a pass at 1920 x 1080 leaves about
// 16 M survivors in its 60 frames.
//
// Groups are kept in chunks of a megabyte, each group whole in one chunk,
// a chunk's unused tail marked so that reading goes on in the next one:
// the store grows without ever copying what it holds, and keeps its chunks
// for the next pass to fill again. A frame learned again is written anew;
// what the old one took is counted as wasted, and the owner clears the
// store when that grows too large.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/line_raster.h"

// The direction of a line's walk, as kept in a group's header.
std::uint8_t WalkDirection(const LineSpan& span);

// One group being written: its bytes, which SurvivorStore::AddGroup() copies.
class SurvivorGroup {
 public:
  // Starts a group for the line of frame-relative number `owner`, walked in
  // `direction`, whose first survivor is the pixel at `offset`.
  void Start(std::uint32_t owner, std::uint32_t offset, std::uint8_t direction);
  // The next survivor, k major and m minor steps after the one before.
  void Move(std::uint32_t k, std::uint32_t m);
  // Ends the group; its bytes are then complete.
  void End() { bytes_.push_back(kEnd); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }

  static constexpr std::uint8_t kEnd = 0;
  static constexpr std::uint8_t kEscape = 1;

 private:
  void PutNumber(std::uint32_t value);
  std::vector<std::uint8_t> bytes_;
};

class SurvivorStore {
 public:
  // Frames are numbered as the record's (pass_record.h): frame n ends at
  // the record's cut n. Each is learned or not.
  bool Learned(std::size_t frame) const {
    return frame < frames_.size() && frames_[frame].learned;
  }
  // The damage of a learned frame, a rectangle for each band of rows it
  // paints (band_damage.h): together, every pixel its lines paint.
  const std::vector<TRect>& Damage(std::size_t frame) const { return frames_[frame].damage; }
  std::size_t Survivors(std::size_t frame) const { return frames_[frame].survivors; }

  // Learning frame `frame`: BeginFrame(), a group for each line that
  // leaves a survivor, EndFrame().
  void BeginFrame();
  void AddGroup(const SurvivorGroup& group, std::size_t survivors);
  void EndFrame(std::size_t frame, const std::vector<TRect>& damage);

  // Frames from `frames` on are no longer learned.
  void KeepFrames(std::size_t frames);
  // Frames `first` to `last` (not included) become `count` frames not
  // learned, as the record's cuts are replaced.
  void ReplaceFrames(std::size_t first, std::size_t last, std::size_t count);
  // No frame is learned, and everything written is written over.
  void Clear();
  // Bytes written for frames no longer learned.
  std::size_t WastedBytes() const { return writtenBytes_ - learnedBytes_; }
  // Forgets everything, memory included.
  void Release();

  // Paints learned frame `frame` into `pixels`, rows of `width`: each owner
  // `n` in pixel value colours[n].
  void Paint(std::size_t frame, const std::uint32_t* colours, std::uint32_t* pixels,
             std::int32_t width) const;

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  // In place of a group's owner: the rest of this chunk is unused.
  static constexpr std::uint32_t kNextChunk = 0xFFFFFFFFu;

  struct Chunk {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
  };
  struct Frame {
    bool learned;
    std::size_t chunk;
    std::size_t offset;
    std::size_t groups;
    std::size_t survivors;
    std::size_t bytes;
    std::vector<TRect> damage;
  };

  std::vector<Chunk> chunks_;
  // Where the next group goes.
  std::size_t chunk_ = 0;
  std::size_t offset_ = 0;
  std::vector<Frame> frames_;
  Frame learning_{};
  std::size_t writtenBytes_ = 0;
  std::size_t learnedBytes_ = 0;
  // The pixel offset of each one-byte move, by direction, for rows of
  // moveWidth_ pixels.
  mutable std::int32_t moveWidth_ = -1;
  mutable std::array<std::array<std::ptrdiff_t, 256>, 8> moves_;
};
