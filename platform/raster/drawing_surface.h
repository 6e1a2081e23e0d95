// The drawing surface: the pixels of a window's client area, held in memory.
// It owns those pixels (in its own storage, or in storage it is given to
// draw in), the lines it holds back (line_batch.h), the damage painted since
// it was last taken (band_damage.h) and the pass replay (pass_replay.h). It
// draws the canvas's lines by the cosmetic-line rule (line_raster.h),
// clipped exactly, in the pixels their pen values resolve to. Everything
// that reads pixels goes through Flush() first, so the surface is free to
// hold lines back and draw them in whatever order is fastest, as long as
// the pixels read are those of the lines drawn one by one, in order.
// docs/architecture.md tells how a line reaches the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/band_damage.h"
#include "platform/raster/line_batch.h"
#include "platform/raster/line_raster.h"
#include "platform/raster/line_target.h"
#include "platform/raster/pass_replay.h"
#include "platform/raster/raster_switches.h"
#include "platform/raster/raster_types.h"

class DrawingSurface : public LineTarget {
 public:
  // Distinct lines held back at once; one more draws them first. A pass is
  // 900,000 lines, of which about 33,000 are distinct: the figure comes
  // round to the same lines every 7,200 steps. The surface holds them all,
  // so that a pass drawn off screen paints each of its distinct lines once.
  static constexpr std::size_t kHeldLines = 65536;
  // On screen the surface is drawn at every frame, 30,000 lines; frames of
  // 15,000 held about 6,100 distinct ones, so a quarter of the 65,536 holds
  // a frame's at the same share, and leaves room for what the pass replay
  // keeps.
  static constexpr std::size_t kHeldLinesOnScreen = 16384;

  // Pixels are 0x00RRGGBB. A new surface is black; width and height may be
  // 0 (a negative extent counts as 0). It holds back up to `heldLines`
  // distinct lines (1 to 65,536), and does its work as `switches` say (all
  // on unless a benchmark says otherwise); the pixels are the same either way.
  DrawingSurface(std::int32_t width, std::int32_t height, std::size_t heldLines = kHeldLines,
                 const RasterSwitches& switches = {});

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  // Takes a new size and starts black, in the surface's own storage; pending
  // lines are dropped. The surface is then as a new one of that size: nothing
  // drawn before affects what it does next (the fuzzer relies on this to use
  // one surface for every input).
  void Resize(std::int32_t width, std::int32_t height);

  // Draws in `storage` from now on: Width() x Height() pixels, row-major with
  // no padding, which must stay valid until the surface draws elsewhere
  // (Resize(), DrawIn() or DrawInOwnStorage()). The picture so far is copied
  // there first. A window's framebuffer can be drawn in this way, so that
  // showing a frame copies nothing.
  void DrawIn(std::uint32_t* storage);
  // Draws in the surface's own storage again, the picture copied back; for
  // when the storage given to DrawIn() is about to go.
  void DrawInOwnStorage();

  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override;

  // Completes every line drawn so far.
  void Flush();

  // Reading flushes first. Pixels() is row-major, Width() pixels a row; a
  // pixel outside the surface reads as black.
  std::uint32_t Pixel(std::int32_t x, std::int32_t y);
  const std::uint32_t* Pixels();

  // The bounding box of the pixels painted since the damage was last taken
  // (flushes).
  PixelRect TakeDamage();
  // The same damage as rectangles, into `rects`: one for each band of rows
  // painted in, and the exact boxes of replayed frames (band_damage.h);
  // together they hold every pixel painted.
  void TakeDamageRects(std::vector<PixelRect>& rects);

  // A pass of lines begins and ends; in a pass, every flush with lines since
  // the one before ends a frame. A pass that repeats the last one, line for
  // line and frame for frame at the same size, is painted from what the last
  // one learned (pass_replay.h); the pixels at every frame's end are those
  // of the lines drawn one by one. Outside a pass, and until the first one
  // begins, nothing of this takes any memory or time.
  void BeginPass();
  void EndPass();
  // What the replay did in the current or last pass; null before any pass.
  const PassReplay::Counts* ReplayCounts() const {
    return replay_ ? &replay_->PassCounts() : nullptr;
  }

 private:
  // The surface's own drawing path, for the replay.
  class OwnPath final : public OwnDrawingPath {
   public:
    explicit OwnPath(DrawingSurface& surface) : surface_(surface) {}
    void DrawNow(PixelPoint from, PixelPoint to, std::uint32_t pixel) override {
      surface_.DrawResolved(from, to, pixel);
    }
    void PaintHeld() override { surface_.PaintHeld(); }

   private:
    DrawingSurface& surface_;
  };

  // A line in a resolved pixel value, by the batch or painted now.
  void DrawResolved(PixelPoint from, PixelPoint to, std::uint32_t pixel);
  // Paints what the batch holds; unlike Flush(), never ends a frame of a pass.
  void PaintHeld();
  void Paint(const LineSpan& span, std::uint32_t pixel);
  void AddDamage(PixelPoint a, PixelPoint b);
  void AddDamage(const PixelRect& box);

  RasterSwitches switches_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint32_t> ownPixels_;  // empty while drawing elsewhere
  std::uint32_t* pixels_ = nullptr;       // row-major, Width() a row
  LineBatch batch_;
  BandDamage damage_;
  PenValue resolvedColour_ = kBlackPen;
  std::uint32_t resolvedPixel_ = 0;
  std::unique_ptr<PassReplay> replay_;  // made when the first pass begins
};

// The pixel a pen value paints: its low 24 bits as 0x00BBGGRR when bit 24 is
// clear; otherwise the entry of the 20-colour default system palette named by
// its low 16 bits, entry 0 for an index past 19.
std::uint32_t PixelForColour(PenValue colour);
