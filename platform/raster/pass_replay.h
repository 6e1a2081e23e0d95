// Pass replay: a pass that repeats the last one is painted from what the
// last one learned. The surface is told where passes begin and end. Each
// pass is recorded (pass_record.h): its lines, its frame cuts (a flush
// with lines since the one before) and the size. The pass after compares
// every line with the record at the same place; a line that matches is
// not drawn, only its colour kept. A frame that ends at the record's next
// cut is painted from its learned survivors (survivor_store.h): each pixel
// left at the frame's end written once, in the colour its last line has
// now. A frame not learned yet is learned there first (frame_learning.h),
// its lines drawn by the surface's own path in owner numbers instead of
// colours. A pass learns every other frame at most, those after a frame it
// learned being drawn as they come: learning a frame costs about what
// drawing it does, so a pass that learns costs little more than one that
// draws, and never runs late for it. So the second pass learns half the
// frames, the third the rest, and every pass from the fourth on paints only
// survivors.
//
// The window ends its frames by count (platform/pacing/paced_target.h), so
// a pass of the same lines cuts where the last one cut on any machine. Any
// difference goes back to drawing: a line unlike the record's, or a pass
// that goes on past it, sends the frame so far down the surface's own path,
// cuts the record and what was learned back to where the frame began, and
// records the rest of the pass; a cut where the record has none does the
// same at that cut. The next pass learns from there. A resize forgets
// everything; one in the middle of a pass leaves the rest of it unrecorded.
// Outside a pass the replay does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/band_damage.h"
#include "platform/raster/frame_learning.h"
#include "platform/raster/line_raster.h"
#include "platform/raster/pass_record.h"
#include "platform/raster/survivor_store.h"

// The surface's own path, which the replay sends lines down.
class PresentPath {
 public:
  // Draws the line as the surface draws any line, in pixel value `pixel`.
  virtual void DrawNow(TPoint from, TPoint to, std::uint32_t pixel) = 0;
  // Paints every line the surface holds back.
  virtual void PaintHeld() = 0;

 protected:
  ~PresentPath() = default;
};

class PassReplay {
 public:
  // What the current pass (or the last, once it has ended) did.
  struct Counts {
    std::size_t framesLearned = 0;
    std::size_t framesReplayed = 0;  // learned ones included
    std::size_t survivorsPainted = 0;
    // What the learned frames hold once the pass has ended.
    std::size_t learnedBytes = 0;
  };

  // A pass starts on a surface of `size`, with nothing held back.
  void BeginPass(TSize size);
  bool InPass() const { return mode_ != Mode::kOutside; }
  // The pass has ended: lines of an unfinished frame go down `path`.
  void EndPass(PresentPath& path);

  // A line drawn, in pixel value `pixel`: true when the replay has taken
  // it; false when the caller draws it by its own path (before anything
  // else), the frame so far having gone down `path` first.
  bool Take(TPoint from, TPoint to, std::uint32_t pixel, PresentPath& path) {
    if (mode_ == Mode::kOutside) return false;
    return TakeInPass(from, to, pixel, path);
  }

  // The surface is flushed. True when the replay has painted the frame
  // into `pixels` (rows of `width`, `height` rows) and added its damage to
  // `damage`; false when the caller paints what it holds.
  bool Cut(PresentPath& path, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
           BandDamage& damage);

  // The surface has a new size (or was cleared): nothing recorded or
  // learned holds any more. What was learned is freed.
  void Forget();

  const Counts& PassCounts() const { return counts_; }

 private:
  enum class Mode {
    kOutside,    // no pass
    kRecording,  // lines drawn and recorded
    kFollowing,  // lines matched with the record and taken
    kUnrecorded  // lines drawn, the rest of the pass not recorded
  };

  bool TakeInPass(TPoint from, TPoint to, std::uint32_t pixel, PresentPath& path);
  void Record(TPoint from, TPoint to);
  // The lines of the frame so far that have not gone down `path` yet, in
  // their colours, down `path`.
  void DrawFrame(PresentPath& path);
  // Where the pass stops following the record: the frame so far is drawn,
  // and the rest of the pass is recorded from here.
  void Diverge(PresentPath& path);
  // Record frame nextCut_, which ends now, is painted from what was
  // learned (and learned first, if it is not yet).
  void ReplayFrame(PresentPath& path, std::uint32_t* pixels, std::int32_t width,
                   std::int32_t height, const BandDamage& damage);

  Mode mode_ = Mode::kOutside;
  PassRecord record_;
  SurvivorStore store_;
  FrameLearner learner_;
  std::vector<TRect> bands_;  // the damage a frame is learned in
  // The pixel value of each line of the frame being followed, from its
  // first: room for the longest pass, since a frame that does not end
  // where the record's does may run on, of which only the pages a frame
  // reaches are used.
  std::unique_ptr<std::uint32_t[]> colours_;
  std::size_t lines_ = 0;       // lines drawn in this pass
  std::size_t frameStart_ = 0;  // lines drawn before this frame
  // While following: the record's cut that ends the frame, the one after
  // frameStart_.
  std::size_t nextCut_ = 0;
  // Whether the frame before this one was learned in this pass.
  bool learnedLastFrame_ = false;
  Counts counts_;
};
