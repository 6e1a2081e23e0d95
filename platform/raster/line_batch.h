// Lines held back and drawn band by band. Painted as they come, the lines of a
// pass touch a new cache line at nearly every pixel of a steep line, and the
// figure's next step draws nearly the same lines again only after the cache
// has lost them. Held back, they are drawn a band of rows at a time: every
// line's share of the band, in the order the lines came, while the band's
// pixels stay in the core's own cache. The picture is the same as drawing
// line by line, because each pixel lies in one band and there the lines that
// cover it paint it in their order. While one band is painted, the pixels
// of the next are fetched into the cache (see region_fetch.h), since a batch
// drawn on screen finds them gone after the wait for its frame.
//
// A line drawn again later in the batch, from the same end points, is
// dropped when the repeat comes: the repeat paints over every pixel it would
// paint. The figure redraws many of its lines unchanged from step to step,
// and a whole pass draws each of its lines many times over; the batch
// keeps each distinct line once, with the number and colour of its latest
// drawing, so a repeat costs no memory and needs no clipping: repeats are
// found by a hash table of the lines' end points. The lines are painted in
// the order of their latest drawings, into which an LSD radix sort puts them.
//
// All memory is taken when the batch is made or sized; a batch that is full
// refuses a line, and its owner draws the batch and adds the line again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/raster/band_split.h"
#include "platform/raster/line_raster.h"
#include "platform/raster/raster_switches.h"
#include "platform/raster/span_lanes.h"
#include "platform/raster/span_steps.h"

class LineBatch {
 public:
  // How much one batch holds: `lines` distinct lines (at most 65,536),
  // `entries` lines drawn, repeats included (at most 2^31), and `visits`
  // band shares (one per band a distinct line crosses; always enough for a
  // line across every band of any size it is given). Repeats take no
  // memory: `entries` only bounds the count. Of `switches` it reads
  // merging, lanes and fetchAhead.
  LineBatch(std::size_t lines, std::size_t entries, std::size_t visits,
            const RasterSwitches& switches = {});

  // For a row-major buffer of width x height pixels; drops what is held and
  // is then as a new batch of that size. Allocates only when the buffer
  // needs more bands than ever before.
  void SetSize(std::int32_t width, std::int32_t height);

  // Rows in a band: the largest power of two, eight or more, whose rows
  // hold at most 2^16 pixels (32 rows of 1,920), so that a band's pixels
  // stay in the core's own cache and a steep span's lanes keep to whole
  // rounds of eight from band to band. 0 when the rows are too long for
  // even eight of them.
  std::int32_t BandHeight() const { return bandHeight_; }

  // Whether a span can be held: its walk fits the lanes, and the rows are
  // short enough for bands. Spans must lie in the buffer (clipped to it).
  bool Holds(const LineSpan& span) const;

  // Holds the visible span (one it Holds) of the line from `from` to `to`,
  // to be painted in `colour` after those held before it; false, holding
  // nothing, when the batch is full. Repeats are found by MergeRepeat() only.
  bool Add(PixelPoint from, PixelPoint to, const LineSpan& span, std::uint32_t colour);

  // The same line again: when the batch holds a line from `from` to `to`,
  // holds it once more, in `colour`, after all the others, and drops the
  // earlier drawing; false when no such line is held, or the batch is full.
  // Its pixels are those of the line held.
  bool MergeRepeat(PixelPoint from, PixelPoint to, std::uint32_t colour);

  bool Empty() const { return entries_ == 0; }

  // Paints every held span into `pixels`, as if one by one in order, and
  // empties the batch.
  void Draw(std::uint32_t* pixels);

  // Empties the batch without painting.
  void Clear();

 private:
  // A distinct line: its end points, to know it again, and the number
  // (counted from 0 in each batch) and pixel value of its latest drawing.
  // Its walk, set up when it comes, and the box of its pixels are those of
  // the same index in walks_ and boxes_: finding a repeat reads only this.
  struct Held {
    PixelPoint from;
    PixelPoint to;
    std::uint32_t entry;
    std::uint32_t colour;
  };

  // One span being painted band by band: one cache line, read and written
  // once per band. It is painted by lanes, or by steps where the lanes are
  // switched off; the batch knows which.
  union SpanPainter {
    SpanPainter() : lanes() {}
    SpanLanes lanes;
    SpanSteps steps;
  };
  struct alignas(64) Walk {
    SpanPainter span;
    BandSplit split;
  };
  static_assert(sizeof(Walk) == 64);
  static_assert(std::is_trivially_destructible_v<SpanLanes> &&
                std::is_trivially_destructible_v<SpanSteps>);

  // The columns [left, right) that the held lines cover.
  struct Columns {
    std::int32_t left;
    std::int32_t right;
  };

  std::size_t Slot(PixelPoint from, PixelPoint to) const;
  // Twice the slots in use, the held lines entered anew.
  void GrowSlots();

  // Draw() in its steps, in order:
  // the held lines in the order of their latest drawings, as DrawingKeys;
  const std::uint64_t* SortByLatestDrawing();
  // each walk's colour, that of its latest drawing, and each band's count of
  // shares, as differences in bandStart_ (+1 where a line's bands begin, -1
  // past their end); returns the columns the lines cover;
  Columns CountShares(const std::uint64_t* order);
  // the shares listed in visits_ band by band, each band's from
  // bandStart_[band] to bandStart_[band + 1], in the lines' order;
  void ListVisits(const std::uint64_t* order);
  // and each band painted from the top, every line's share of it in the
  // order listed, by the walks' lanes or steps.
  template <class Painter>  // SpanLanes or SpanSteps
  void PaintBands(std::uint32_t* pixels, Columns columns);

  std::int32_t FirstBand(const PixelRect& box) const { return box.top >> bandShift_; }
  std::int32_t LastBand(const PixelRect& box) const { return (box.bottom - 1) >> bandShift_; }

  bool merging_;
  bool lanes_;
  bool fetchAhead_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bandHeight_ = 0;
  std::int32_t bandShift_ = 0;  // bandHeight_ is 1 << bandShift_
  std::size_t bands_ = 0;       // bands of the buffer, the last one perhaps partial
  std::vector<Held> lines_;
  std::vector<PixelRect> boxes_;
  std::size_t held_ = 0;
  std::size_t entryLimit_;
  std::uint32_t entries_ = 0;
  std::vector<Walk> walks_;
  // Two buffers for sorting the held lines by their latest drawings, as
  // DrawingKeys (line_batch.cpp).
  std::vector<std::uint64_t> order_;
  std::vector<std::uint64_t> sorting_;
  // Indices into walks_, grouped by band, each band's in drawing order.
  std::vector<std::uint16_t> visits_;
  std::size_t visitsHeld_ = 0;
  std::vector<std::int32_t> bandStart_;
  std::vector<std::int32_t> bandFill_;
  // The latest distinct line in each hash slot of its end points, to find
  // repeats. A batch starts on the first few thousand slots and spreads
  // over more as it fills, so that a small batch keeps to a small table.
  std::vector<std::uint16_t> latest_;
  std::size_t slotMask_ = 0;
};
