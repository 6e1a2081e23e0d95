// The replay's course through a pass: following, replaying, diverging,
// recording.
#include "platform/raster/pass_replay.h"

#include <algorithm>
#include <cassert>
#include <limits>

void PassReplay::BeginPass(TSize size) {
  PaintDeferred();
  lines_ = 0;
  frameStart_ = 0;
  drawnTo_ = 0;
  nextCut_ = 0;
  ownCuts_.clear();
  counts_ = {};
  // Survivors are kept as 32-bit pixel offsets.
  const auto area = static_cast<std::uint64_t>(std::max(size.width, 0)) *
                    static_cast<std::uint64_t>(std::max(size.height, 0));
  if (area > std::numeric_limits<std::uint32_t>::max()) {
    Forget();
    mode_ = Mode::kUnrecorded;
    return;
  }
  if (record_.Lines() > 0 && record_.Size() == size) {
    if (!colours_) colours_ = std::make_unique_for_overwrite<std::uint32_t[]>(PassRecord::kMostLines);
    mode_ = Mode::kFollowing;
    return;
  }
  record_.Start(size);
  store_.Clear();
  mode_ = Mode::kRecording;
}

void PassReplay::EndPass(PresentPath& path) {
  PaintDeferred();
  if (mode_ == Mode::kFollowing) {
    // The lines of an unfinished frame are painted with whatever comes next.
    DrawFrame(path);
    if (!ownCuts_.empty()) {
      std::size_t through = nextCut_;
      while (through < record_.Cuts() && record_.Cut(through) <= ownCuts_.back()) ++through;
      ReplaceCutsSinceShared(through);
    }
  }
  counts_.learnedBytes = store_.HeldBytes();
  mode_ = Mode::kOutside;
}

bool PassReplay::TakeInPass(TPoint from, TPoint to, std::uint32_t pixel, PresentPath& path) {
  PaintDeferred();
  switch (mode_) {
    case Mode::kFollowing:
      if (lines_ < record_.Lines()) {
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

void PassReplay::DrawFrame(PresentPath& path) {
  for (std::size_t line = std::max(frameStart_, drawnTo_); line < lines_; ++line) {
    const PackedLine packed = record_.Line(line);
    path.DrawNow(PackedFrom(packed), PackedTo(packed), colours_[line - frameStart_]);
  }
  drawnTo_ = lines_;
}

void PassReplay::Diverge(PresentPath& path) {
  assert(mode_ == Mode::kFollowing);
  DrawFrame(path);
  // The record's cuts up to the last one the pass shared, with what was
  // learned of the frames they end, and the pass's own since then.
  record_.KeepCuts(nextCut_);
  store_.KeepFrames(nextCut_);
  record_.ReplaceCuts(nextCut_, nextCut_, ownCuts_);
  ownCuts_.clear();
  record_.KeepLines(lines_);
  mode_ = Mode::kRecording;
}

bool PassReplay::Cut(PresentPath& path, std::uint32_t* pixels, std::int32_t width,
                     std::int32_t height, BandDamage& damage, Paint paint) {
  PaintDeferred();
  // A flush with no line since the last one is no cut.
  if (mode_ == Mode::kOutside || lines_ == frameStart_) return false;
  bool replayed = false;
  switch (mode_) {
    case Mode::kFollowing:
      if (ownCuts_.empty() && nextCut_ < record_.Cuts()) {
        if (lines_ < record_.Cut(nextCut_)) {
          // A frame shown before the record's cut (a late one, shown when
          // the clock was looked at): its lines so far are drawn, and it
          // goes on. Its end is still painted from what was learned, which
          // writes every pixel its lines touch.
          DrawFrame(path);
          return false;
        }
        std::size_t last = nextCut_;
        while (last + 1 < record_.Cuts() && record_.Cut(last) < lines_) ++last;
        if (record_.Cut(last) == lines_) {
          // One frame of the record or more, when a late frame was shown
          // in place of the one the record ends here.
          for (; nextCut_ <= last; ++nextCut_) {
            ReplayFrame(path, pixels, width, height, paint);
            damage.AddLearned(store_.Damage(nextCut_));
          }
          replayed = true;
          break;
        }
      }
      DrawFrame(path);
      ++counts_.framesDrawn;
      TakeCut();
      break;
    case Mode::kRecording:
      record_.AddCut();
      break;
    default:
      break;
  }
  frameStart_ = lines_;
  return replayed;
}

void PassReplay::ReplayFrame(PresentPath& path, std::uint32_t* pixels, std::int32_t width,
                             std::int32_t height, Paint paint) {
  // Record frame nextCut_, which may be one of several that end here: its
  // lines and their colours lie `offset` lines into the pass's frame.
  const std::size_t begin = record_.FrameBegin(nextCut_);
  const std::size_t end = record_.Cut(nextCut_);
  assert(begin >= frameStart_ && end <= lines_);
  const std::size_t offset = begin - frameStart_;
  const bool learnNow = !store_.Learned(nextCut_);
  if (learnNow) {
    // Learning draws in the pixels: the frames before it go first.
    PaintDeferred();
    // The frame's lines in their owner numbers, then their survivors.
    for (std::size_t line = begin; line < end; ++line) {
      const PackedLine packed = record_.Line(line);
      path.DrawNow(PackedFrom(packed), PackedTo(packed), static_cast<std::uint32_t>(line - begin));
    }
    path.PaintHeld();
    learner_.Learn(record_.LinesFrom(begin), end - begin, pixels, width, height, nextCut_, store_);
    ++counts_.framesLearned;
  }
  ++counts_.framesReplayed;
  counts_.survivorsPainted += store_.Survivors(nextCut_);
  // A frame learned now has its owner numbers in the pixels until painted:
  // it is painted at once.
  if (paint == Paint::kWhenShown && !learnNow) {
    // Frames that end at one cut follow one another.
    if (deferredEnd_ == deferredFirst_) {
      deferredFirst_ = nextCut_;
      deferredFrameStart_ = frameStart_;
      deferredPixels_ = pixels;
      deferredWidth_ = width;
    }
    deferredEnd_ = nextCut_ + 1;
    return;
  }
  store_.Paint(nextCut_, colours_.get() + offset, pixels, width);
}

void PassReplay::PaintDeferredFrames() {
  const std::size_t first = deferredFirst_, end = deferredEnd_;
  deferredFirst_ = deferredEnd_ = 0;
  for (std::size_t frame = first; frame < end; ++frame) {
    store_.Paint(frame, colours_.get() + (record_.FrameBegin(frame) - deferredFrameStart_),
                 deferredPixels_, deferredWidth_);
  }
}

void PassReplay::TakeCut() {
  ownCuts_.push_back(lines_);
  std::size_t at = nextCut_;
  while (at < record_.Cuts() && record_.Cut(at) < lines_) ++at;
  if (at < record_.Cuts() && record_.Cut(at) == lines_) ReplaceCutsSinceShared(at + 1);
}

void PassReplay::ReplaceCutsSinceShared(std::size_t through) {
  record_.ReplaceCuts(nextCut_, through, ownCuts_);
  store_.ReplaceFrames(nextCut_, through, ownCuts_.size());
  nextCut_ += ownCuts_.size();
  ownCuts_.clear();
}

void PassReplay::Forget() {
  // Whoever forgets starts the pixels afresh: nothing is left to write.
  deferredFirst_ = deferredEnd_ = 0;
  record_.Release();
  store_.Release();
  colours_.reset();
  if (mode_ != Mode::kOutside) mode_ = Mode::kUnrecorded;
}
