// What a pass learned about its frames: for each frame, the pixels left at
// its end (its survivors), each written by the last line of the frame that
// covers it, grouped by that line. Painting a frame from here writes each
// survivor once, in the colour its line has in the pass being painted, and
// leaves the surface as drawing the frame's lines one by one would.
//
// A group is a survivor walk, a delta code along the line's own walk: a
// header (a byte with the line's direction, three bits for whether x is
// major and the signs of the major and minor steps; the owner, the
// frame-relative number of the line's latest drawing, which gives the
// colour, as a signed byte, its step from the group before's owner; the
// first survivor's pixel offset in 3 bytes), then one byte for each
// further survivor: the move from the survivor before, k major steps (high
// nibble, 1 to 15) and m minor ones (low nibble). A byte 0 ends the group;
// a byte 1 starts an escaped move, k and m as two LEB128 numbers, for
// moves too long for a byte. A header whose owner step or offset does not
// fit has a bit set in its first byte and both in 4 bytes instead. The
// learner adds a line's group after those of the lines drawn after it, so
// the owner steps are short. About one byte a survivor and five a group: a
// pass at 1920 x 1080 leaves about 16 M survivors in its 60 frames, in
// about 320,000 groups.
//
// Each frame's groups are kept in a buffer of its own. A frame learned
// again is written into a spare buffer that then takes the old one's place,
// the old one becoming the spare: learning again never leaves bytes behind,
// and the store holds what its learned frames need plus one frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/line_raster.h"

// The direction of a line's walk, as kept in a group's header.
std::uint8_t WalkDirection(const LineSpan& span);

// One group being written: its first survivor and direction, then its
// moves, which SurvivorStore::AddGroup() copies after a header it packs.
class SurvivorGroup {
 public:
  // Starts a group for the line of frame-relative number `owner`, walked in
  // `direction`, whose first survivor is the pixel at `offset`.
  void Start(std::uint32_t owner, std::uint32_t offset, std::uint8_t direction);
  // The next survivor, k major and m minor steps after the one before.
  void Move(std::uint32_t k, std::uint32_t m);
  // Ends the group; its moves are then complete.
  void End() { moves_.push_back(kEnd); }

  std::uint32_t Owner() const { return owner_; }
  std::uint32_t Offset() const { return offset_; }
  std::uint8_t Direction() const { return direction_; }
  const std::vector<std::uint8_t>& Moves() const { return moves_; }

  static constexpr std::uint8_t kEnd = 0;
  static constexpr std::uint8_t kEscape = 1;

 private:
  void PutNumber(std::uint32_t value);
  std::uint32_t owner_ = 0;
  std::uint32_t offset_ = 0;
  std::uint8_t direction_ = 0;
  std::vector<std::uint8_t> moves_;
};

class SurvivorStore {
 public:
  // Frames are numbered as the record's (pass_record.h): frame n ends at
  // the record's cut n. Each is learned or not.
  bool Learned(std::size_t frame) const {
    return frame < frames_.size() && frames_[frame].learned;
  }
  // The damage of a learned frame, rectangles each within a band of rows
  // (CellDamage in band_damage.h): together, every pixel its lines paint.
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
  // No frame is learned; what they held is freed.
  void Clear();
  // Forgets everything, memory included.
  void Release();
  // Bytes held for learned frames, their unused room included.
  std::size_t HeldBytes() const;

  // Paints learned frame `frame` into `pixels`, rows of `width`: each owner
  // `n` in pixel value colours[n].
  void Paint(std::size_t frame, const std::uint32_t* colours, std::uint32_t* pixels,
             std::int32_t width) const;

 private:
  struct Frame {
    bool learned = false;
    std::size_t groups = 0;
    std::size_t survivors = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<TRect> damage;
  };

  std::vector<Frame> frames_;
  // The frame being learned; between frames, the spare buffer.
  Frame learning_;
  std::uint32_t lastOwner_ = 0;  // of the last group added to it
  // The pixel offset of each one-byte move, by direction, for rows of
  // moveWidth_ pixels.
  mutable std::int32_t moveWidth_ = -1;
  mutable std::array<std::array<std::ptrdiff_t, 256>, 8> moves_;
};
