// Pass replay: a pass that repeats the last one is painted from what the
// last one learned. The surface is told where passes begin and end. Each
// pass is recorded (pass_record.h): its lines, its frame cuts (a flush
// with lines since the one before) and the size. The pass after compares
// every line with the record at the same place; a line that matches is
// not drawn, only its colour kept. A frame that begins and ends at cuts
// of the record is painted from its learned survivors (survivor_store.h):
// each pixel left at the frame's end written once, in the colour its last
// line has now. A frame not learned yet is learned there first
// (frame_learning.h), its lines drawn by the surface's own path in owner
// numbers instead of colours. So the second pass learns, and every pass
// from the third on paints only survivors.
//
// A frame shown before the record's cut, as a late frame is (shown where
// the clock was looked at, and the frame after it then ends at the
// record's next cut but one), sends its lines so far down the surface's
// own path, in the colours kept, and goes on: the cut after it still
// paints every frame of the record that ends there from what was learned,
// since that writes every pixel their lines touch. Any other cut where
// the record has none sends that frame's lines down the surface's own
// path, and so does every frame until the pass cuts where the record has
// a cut again; the record then takes this pass's cuts in between in place
// of its own, so that the next pass learns the frames that changed, and
// the frames after them go on as before. A line unlike the record's, or a
// pass that goes on past it, sends the frame so far down the surface's own
// path, cuts the record and what was learned back to where the frame
// began, and records the rest of the pass; the next pass learns from
// there. A resize forgets everything; one in the middle of a pass leaves
// the rest of it unrecorded. Outside a pass the replay does nothing.
//
// A window cuts a frame before it waits for the frame's time and shows it
// after: the survivors of a frame painted from what was learned may then be
// written when it is shown rather than at the cut (Paint::kWhenShown). The
// display server copies what is shown straight after, and copies pixels
// just written far faster than pixels written before a wait, which on a
// virtual machine leaves them out of the caches.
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
    std::size_t framesDrawn = 0;     // by the surface's own path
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

  // When a cut writes the survivors of the frames it paints from what was
  // learned: at once, or when the frame is shown (PaintDeferred()).
  enum class Paint { kNow, kWhenShown };

  // The surface is flushed. True when the replay has painted the frame
  // into `pixels` (rows of `width`, `height` rows), or will when `paint`
  // says so, and added its damage to `damage`; false when the caller
  // paints what it holds.
  bool Cut(PresentPath& path, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
           BandDamage& damage, Paint paint = Paint::kNow);

  // Writes the frames a cut left to be written when shown, if any. The
  // replay does so itself before it takes a line, cuts, or ends a pass;
  // the surface, before it reads its pixels or moves them.
  void PaintDeferred() {
    if (deferredEnd_ > deferredFirst_) PaintDeferredFrames();
  }

  // The surface has a new size (or was cleared): nothing recorded or
  // learned holds any more.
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
  // Where the pass stops following the record.
  void Diverge(PresentPath& path);
  // Record frame nextCut_, which ends at or before now, is painted from
  // what was learned, or left to be written when shown.
  void ReplayFrame(PresentPath& path, std::uint32_t* pixels, std::int32_t width,
                   std::int32_t height, Paint paint);
  void PaintDeferredFrames();
  // A cut that is not the record's next one: the frame is drawn, and the
  // record's cuts from the last one the pass shared up to this one, when
  // the record has it, become this pass's.
  void TakeCut();
  // The record's cuts from the last one the pass shared up to cut index
  // `through` (not included) become the pass's own since then.
  void ReplaceCutsSinceShared(std::size_t through);

  Mode mode_ = Mode::kOutside;
  PassRecord record_;
  SurvivorStore store_;
  FrameLearner learner_;
  // The pixel value of each line of the frame being followed: room for
  // the longest pass, of which only the pages a frame reaches are used.
  std::unique_ptr<std::uint32_t[]> colours_;
  std::size_t lines_ = 0;       // lines drawn in this pass
  std::size_t frameStart_ = 0;  // lines drawn before this frame
  // While following: lines before this one have gone down the surface's
  // own path already (a frame shown before the record's cut).
  std::size_t drawnTo_ = 0;
  // While following: the record's first cut after frameStart_, which is
  // 0 or the cut before it, while the pass's cuts are the record's.
  std::size_t nextCut_ = 0;
  // Otherwise the pass's cuts since the last one it shared with the
  // record, whose first cut after that one is nextCut_.
  std::vector<std::size_t> ownCuts_;
  // Frames of the record deferredFirst_ up to deferredEnd_ (not included),
  // cut but not written yet into deferredPixels_ (rows of deferredWidth_).
  // Their colours are in colours_, counted from deferredFrameStart_, the
  // line where the frame of their cut began; the next line taken writes
  // over them, so they are written before it.
  std::size_t deferredFirst_ = 0;
  std::size_t deferredEnd_ = 0;
  std::size_t deferredFrameStart_ = 0;
  std::uint32_t* deferredPixels_ = nullptr;
  std::int32_t deferredWidth_ = 0;
  Counts counts_;
};
