// Pass replay: a pass that repeats the last one is painted from what the
// last one learned. Each pass is recorded (pass_record.h): its lines, its
// cuts (the line count where each frame ended) and its size. A frame that
// ends at the record's cut is painted from its survivors (survivor_store.h),
// learned first where they are not yet (frame_learning.h). Learning a frame
// costs about what drawing it does, so a pass learns every other frame at
// most and never runs late for it: the pass that records learns half the
// frames as it records them, the next one the rest, and every pass after
// those is painted whole from what they learned. A frame's survivors are
// the pixels its own lines leave, whatever the picture it was drawn over,
// so the first pass on a black window learns what every later pass needs.
// The window ends its frames by count
// (platform/pacing/paced_target.h), so a pass of the same lines ends its
// frames where the last one did on any machine.
//
// What the replay does, by state and event ("own path": the surface's own
// drawing path, OwnDrawingPath; a frame end with no line since the last one
// is no frame end):
//
//   state      | event                    | action
//   -----------+--------------------------+-----------------------------------------------
//   any        | pass begins              | follow the record if it has lines and the
//              |                          | surface's size: following; else record anew:
//              |                          | recording; a surface of 2^32 pixels or more:
//              |                          | forget, unrecorded
//   outside    | any other                | nothing: the surface draws as without passes
//   recording  | a line                   | record it; in a frame to learn, keep its
//              |                          | colour and draw nothing, else draw it by the
//              |                          | own path; the record full, or a coordinate
//              |                          | past 16 bits: the frame so far drawn by the
//              |                          | own path, unrecorded
//   recording  | a frame ends             | record a cut; a frame to learn is learned and
//              |                          | painted from its survivors; the next frame
//              |                          | is to learn if this one was not (the first
//              |                          | of a pass is)
//   following  | a line like the record's | keep its colour; draw nothing
//   following  | a line unlike the        | diverge, then record it and draw it by the
//              | record's or past its end | own path: recording
//   following  | a frame ends at the      | paint it from its survivors, learning them
//              | record's cut             | first if not yet learned; but a frame not
//              |                          | learned that comes right after one learned in
//              |                          | this pass is drawn by the own path instead
//   following  | a frame ends elsewhere   | diverge, then record a cut: recording
//   following  | pass ends                | draw the frame so far by the own path: outside
//   recording  | pass ends                | in a frame to learn, the same: outside
//   unrecorded | a line, a frame end      | draw by the own path; record nothing
//   the others | pass ends                | outside
//   any        | resize                   | forget the record and what was learned;
//              |                          | in a pass: unrecorded
//
// To diverge is to draw the frame so far by the own path and to keep, of the
// record, only the lines and cuts this pass shared with it, and of what was
// learned only the frames that end at those cuts; the rest of the pass is
// recorded after them, the frame it diverged in by the own path and every
// other frame after it learned, and the next pass learns the rest.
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

// The drawing surface's own drawing path, which the replay sends the lines
// down that it does not take.
class OwnDrawingPath {
 public:
  // Draws the line as the surface draws any line, in pixel value `pixel`.
  virtual void DrawNow(PixelPoint from, PixelPoint to, std::uint32_t pixel) = 0;
  // Paints every line the surface holds back.
  virtual void PaintHeld() = 0;

 protected:
  ~OwnDrawingPath() = default;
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
  void BeginPass(PixelSize size);
  bool InPass() const { return mode_ != Mode::kOutside; }
  // The pass has ended: lines of an unfinished frame go down `path`.
  void EndPass(OwnDrawingPath& path);

  // A line drawn, in pixel value `pixel`: true when the replay has taken
  // it; false when the caller draws it by its own path (before anything
  // else), the frame so far having gone down `path` first.
  bool Take(PixelPoint from, PixelPoint to, std::uint32_t pixel, OwnDrawingPath& path) {
    if (mode_ == Mode::kOutside) return false;
    // Nearly every line of a repeating pass is the record's next: that
    // case is inline, the others are not.
    if (mode_ == Mode::kFollowing && lines_ < record_.Lines()) {
      const auto packed = PackLine(from, to);
      if (packed && *packed == record_.Line(lines_)) {
        colours_[lines_ - frameStart_] = pixel;
        ++lines_;
        return true;
      }
    }
    return TakeInPass(from, to, pixel, path);
  }

  // A frame has ended (the surface is flushed). True when the replay has
  // painted the frame into `pixels` (rows of `width`, `height` rows) and
  // added its damage to `damage`; false when the caller paints what it
  // holds.
  bool EndFrame(OwnDrawingPath& path, std::uint32_t* pixels, std::int32_t width,
                std::int32_t height, BandDamage& damage);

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

  bool TakeInPass(PixelPoint from, PixelPoint to, std::uint32_t pixel, OwnDrawingPath& path);
  void Record(PixelPoint from, PixelPoint to);
  // The lines of the frame so far that have not gone down `path` yet, in
  // their colours, down `path`.
  void DrawFrame(OwnDrawingPath& path);
  // Where the pass stops following the record: the frame so far is drawn,
  // and the rest of the pass is recorded from here.
  void Diverge(OwnDrawingPath& path);
  // Record frame nextCut_, which ends now, is painted from what was
  // learned (and learned first, if it is not yet).
  void ReplayFrame(OwnDrawingPath& path, std::uint32_t* pixels, std::int32_t width,
                   std::int32_t height, const BandDamage& damage);

  Mode mode_ = Mode::kOutside;
  PassRecord record_;
  SurvivorStore store_;
  FrameLearner learner_;
  std::vector<PixelRect> bands_;  // the damage a frame is learned in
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
  // While recording: whether this frame's lines are taken, to be learned
  // at its end.
  bool takingFrame_ = false;
  Counts counts_;
};
