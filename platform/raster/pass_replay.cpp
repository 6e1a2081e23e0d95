// The replay's course through a pass: following, replaying, diverging,
// recording.
#include "platform/raster/pass_replay.h"

#include <algorithm>
#include <cassert>
#include <limits>

void PassReplay::BeginPass(PixelSize size) {
  lines_ = 0;
  frameStart_ = 0;
  nextCut_ = 0;
  learnedLastFrame_ = false;
  counts_ = {};
  // Survivors are kept as 32-bit pixel offsets.
  const auto area = static_cast<std::uint64_t>(std::max(size.width, 0)) *
                    static_cast<std::uint64_t>(std::max(size.height, 0));
  if (area > std::numeric_limits<std::uint32_t>::max()) {
    Forget();
    mode_ = Mode::kUnrecorded;
    return;
  }
  if (!colours_) colours_ = std::make_unique_for_overwrite<std::uint32_t[]>(PassRecord::kMostLines);
  if (record_.Lines() > 0 && record_.Size() == size) {
    mode_ = Mode::kFollowing;
    return;
  }
  record_.Start(size);
  store_.Clear();
  mode_ = Mode::kRecording;
  takingFrame_ = true;
}

void PassReplay::EndPass(OwnDrawingPath& path) {
  // The lines of an unfinished frame are painted with whatever comes next.
  if (mode_ == Mode::kFollowing || (mode_ == Mode::kRecording && takingFrame_)) DrawFrame(path);
  counts_.learnedBytes = store_.HeldBytes();
  mode_ = Mode::kOutside;
}

bool PassReplay::TakeInPass(PixelPoint from, PixelPoint to, std::uint32_t pixel,
                            OwnDrawingPath& path) {
  switch (mode_) {
    case Mode::kFollowing:
      // Not the record's next line (Take() has taken those).
      Diverge(path);
      Record(from, to);
      return false;
    case Mode::kRecording:
      if (takingFrame_) {
        const auto packed = PackLine(from, to);
        if (packed && record_.Add(*packed)) {
          colours_[lines_ - frameStart_] = pixel;
          ++lines_;
          return true;
        }
        // The record can take no more: the frame so far is drawn after all,
        // and what is recorded stays good for the next pass to follow.
        DrawFrame(path);
        mode_ = Mode::kUnrecorded;
        ++lines_;
        return false;
      }
      Record(from, to);
      return false;
    default:
      ++lines_;
      return false;
  }
}

void PassReplay::Record(PixelPoint from, PixelPoint to) {
  const auto packed = PackLine(from, to);
  if (!packed || !record_.Add(*packed)) {
    // What is recorded so far stays good for the next pass to follow.
    mode_ = Mode::kUnrecorded;
  }
  ++lines_;
}

void PassReplay::DrawFrame(OwnDrawingPath& path) {
  for (std::size_t line = frameStart_; line < lines_; ++line) {
    const PackedLine packed = record_.Line(line);
    path.DrawNow(PackedFrom(packed), PackedTo(packed), colours_[line - frameStart_]);
  }
}

void PassReplay::Diverge(OwnDrawingPath& path) {
  assert(mode_ == Mode::kFollowing);
  DrawFrame(path);
  // The record's cuts up to the last one the pass shared, with what was
  // learned of the frames they end, and the pass's own since then.
  record_.KeepCuts(nextCut_);
  store_.KeepFrames(nextCut_);
  record_.KeepLines(lines_);
  mode_ = Mode::kRecording;
  // The frame so far has gone down the path: the rest of it goes too.
  takingFrame_ = false;
}

bool PassReplay::EndFrame(OwnDrawingPath& path, std::uint32_t* pixels, std::int32_t width,
                          std::int32_t height, BandDamage& damage) {
  // A flush with no line since the last one ends no frame.
  if (mode_ == Mode::kOutside || lines_ == frameStart_) return false;
  bool replayed = false;
  switch (mode_) {
    case Mode::kFollowing:
      if (nextCut_ < record_.Cuts() && record_.Cut(nextCut_) == lines_) {
        if (!store_.Learned(nextCut_) && learnedLastFrame_) {
          // Learned in the next pass: a pass learns every other frame at
          // most, so that learning costs a pass at most half of its work.
          DrawFrame(path);
          learnedLastFrame_ = false;
        } else {
          learnedLastFrame_ = !store_.Learned(nextCut_);
          ReplayFrame(path, pixels, width, height, damage);
          for (const PixelRect& box : store_.Damage(nextCut_)) damage.AddExact(box);
          replayed = true;
        }
        ++nextCut_;
      } else {
        // A frame that ends where the record has no cut: drawn by the own
        // path, so the next one is learned as it is recorded.
        Diverge(path);
        record_.AddCut();
        takingFrame_ = true;
      }
      break;
    case Mode::kRecording:
      record_.AddCut();
      if (takingFrame_) {
        nextCut_ = record_.Cuts() - 1;
        ReplayFrame(path, pixels, width, height, damage);
        for (const PixelRect& box : store_.Damage(nextCut_)) damage.AddExact(box);
        replayed = true;
      }
      // Every other frame is learned as it is recorded; the next pass
      // learns the rest.
      takingFrame_ = !takingFrame_;
      break;
    default:
      break;
  }
  frameStart_ = lines_;
  return replayed;
}

void PassReplay::ReplayFrame(OwnDrawingPath& path, std::uint32_t* pixels, std::int32_t width,
                             std::int32_t height, const BandDamage& damage) {
  const std::size_t begin = frameStart_;
  const std::size_t end = lines_;
  assert(record_.FrameBegin(nextCut_) == begin && record_.Cut(nextCut_) == end);
  const bool learnNow = !store_.Learned(nextCut_);
  if (learnNow) {
    // The frame's lines in their owner numbers, then their survivors, all
    // within the damage the lines add.
    assert(end - begin < FrameLearner::kOwnerTag);
    for (std::size_t line = begin; line < end; ++line) {
      const PackedLine packed = record_.Line(line);
      path.DrawNow(PackedFrom(packed), PackedTo(packed),
                   FrameLearner::kOwnerTag | static_cast<std::uint32_t>(line - begin));
    }
    path.PaintHeld();
    damage.Bands(bands_);
    learner_.Learn(bands_, colours_.get(), pixels, width, height, nextCut_, store_);
    ++counts_.framesLearned;
  }
  ++counts_.framesReplayed;
  counts_.survivorsPainted += store_.Survivors(nextCut_);
  // A frame learned now is painted as it is learned.
  if (!learnNow) store_.Paint(nextCut_, colours_.get(), pixels, width);
}

void PassReplay::Forget() {
  // What was learned goes; the room for the next pass's record and colours
  // stays, since that pass fills it at once.
  record_.Clear();
  store_.Release();
  if (mode_ != Mode::kOutside) mode_ = Mode::kUnrecorded;
}
