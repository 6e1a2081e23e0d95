// The replay's course through a pass: following, diverging, recording.
#include "platform/raster/pass_replay.h"

#include <algorithm>
#include <cassert>
#include <limits>

void PassReplay::BeginPass(TSize size) {
  lines_ = 0;
  frame_ = 0;
  frameStart_ = 0;
  counts_ = {};
  // Survivors are kept as 32-bit pixel offsets.
  const auto area = static_cast<std::uint64_t>(std::max(size.width, 0)) *
                    static_cast<std::uint64_t>(std::max(size.height, 0));
  if (area > std::numeric_limits<std::uint32_t>::max()) {
    Forget();
    mode_ = Mode::kUnrecorded;
    return;
  }
  if (record_.Lines() > 0 && record_.Size() == size && record_.Cuts() > 0) {
    std::size_t longest = record_.Cut(0);
    for (std::size_t cut = 1; cut < record_.Cuts(); ++cut) {
      longest = std::max(longest, record_.Cut(cut) - record_.Cut(cut - 1));
    }
    if (colours_.size() < longest) colours_.resize(longest);
    mode_ = Mode::kFollowing;
    return;
  }
  record_.Start(size);
  store_.KeepFrames(0);
  mode_ = Mode::kRecording;
}

void PassReplay::EndPass(PresentPath& path) {
  if (mode_ == Mode::kFollowing && lines_ > frameStart_) Diverge(path);
  mode_ = Mode::kOutside;
}

bool PassReplay::TakeInPass(TPoint from, TPoint to, std::uint32_t pixel, PresentPath& path) {
  switch (mode_) {
    case Mode::kFollowing:
      if (lines_ < record_.Lines() && frame_ < record_.Cuts() && lines_ < record_.Cut(frame_)) {
        const auto packed = PackLine(from, to);
        if (packed && *packed == record_.Line(lines_)) {
          colours_[lines_ - frameStart_] = pixel;
          ++lines_;
          return true;
        }
      }
      Diverge(path);
      Record(from, to);
      return false;
    case Mode::kRecording:
      Record(from, to);
      return false;
    default:
      ++lines_;
      return false;
  }
}

void PassReplay::Record(TPoint from, TPoint to) {
  const auto packed = PackLine(from, to);
  if (!packed || !record_.Add(*packed)) {
    // What is recorded so far stays good for the next pass to follow.
    mode_ = Mode::kUnrecorded;
  }
  ++lines_;
}

void PassReplay::Diverge(PresentPath& path) {
  assert(mode_ == Mode::kFollowing);
  for (std::size_t line = frameStart_; line < lines_; ++line) {
    const PackedLine packed = record_.Line(line);
    path.DrawNow(PackedFrom(packed), PackedTo(packed), colours_[line - frameStart_]);
  }
  record_.KeepCuts(frame_);
  record_.KeepLines(lines_);
  store_.KeepFrames(frame_);
  mode_ = Mode::kRecording;
}

bool PassReplay::CutMatches() const {
  return frame_ < record_.Cuts() && record_.Cut(frame_) == lines_;
}

bool PassReplay::Cut(PresentPath& path, std::uint32_t* pixels, std::int32_t width,
                     std::int32_t height, TRect& damage) {
  // A flush with no line since the last one is no cut.
  if (mode_ == Mode::kOutside || lines_ == frameStart_) return false;
  switch (mode_) {
    case Mode::kFollowing:
      if (CutMatches()) {
        if (frame_ == store_.Frames()) {
          // The frame's lines in their owner numbers, then their survivors.
          for (std::size_t line = frameStart_; line < lines_; ++line) {
            const PackedLine packed = record_.Line(line);
            path.DrawNow(PackedFrom(packed), PackedTo(packed),
                         static_cast<std::uint32_t>(line - frameStart_));
          }
          path.PaintHeld();
          learner_.Learn(record_.LinesFrom(frameStart_), lines_ - frameStart_, pixels, width,
                         height, store_);
          ++counts_.framesLearned;
        }
        store_.Paint(frame_, colours_.data(), pixels, width);
        damage = store_.Damage(frame_);
        ++counts_.framesReplayed;
        counts_.survivorsPainted += store_.Survivors(frame_);
        EndFrame();
        return true;
      }
      Diverge(path);
      record_.AddCut();
      break;
    case Mode::kRecording:
      record_.AddCut();
      break;
    default:
      break;
  }
  EndFrame();
  return false;
}

void PassReplay::EndFrame() {
  ++frame_;
  frameStart_ = lines_;
}

void PassReplay::Forget() {
  record_.Release();
  store_.Release();
  std::vector<std::uint32_t>().swap(colours_);
  if (mode_ != Mode::kOutside) mode_ = Mode::kUnrecorded;
}
