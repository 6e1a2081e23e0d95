// The held lines: each distinct line's walk set up as it comes, repeats
// found by their end points; when drawn, the live entries' band shares
// listed band by band, and the bands painted from the top.
#include "platform/line_batch.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kSlots = 8192;  // a power of two

// Walks whose state the band loop is about to read, fetched this many
// visits ahead: a walk is read once per band, from anywhere in the batch.
constexpr std::int32_t kPrefetchDistance = 4;

}  // namespace

LineBatch::LineBatch(std::size_t lines, std::size_t entries, std::size_t visits)
    : lines_(std::clamp<std::size_t>(lines, 1,
                                     std::numeric_limits<std::uint16_t>::max() + std::size_t{1})),
      order_(std::max<std::size_t>(entries, 1)),
      walks_(lines_.size()),
      live_(order_.size()),
      visits_(visits),
      latest_(kSlots, -1) {}

void LineBatch::SetSize(std::int32_t width, std::int32_t height) {
  width_ = std::max(width, std::int32_t{0});
  height_ = std::max(height, std::int32_t{0});
  // The most rows, a power of two from eight up, that fit the lanes'
  // indices; none when eight rows are already too many.
  bandShift_ = 0;
  if (width_ > 0 && width_ <= SpanLanes::kBandPixels / 8) {
    bandShift_ = 3;
    while ((std::int64_t{width_} << (bandShift_ + 1)) <= SpanLanes::kBandPixels) ++bandShift_;
  }
  bandHeight_ = bandShift_ == 0 ? 0 : std::int32_t{1} << bandShift_;
  const std::size_t bands =
      bandHeight_ == 0 ? 0 : static_cast<std::size_t>((height_ + bandHeight_ - 1) >> bandShift_);
  if (bandStart_.size() < bands + 1) {
    bandStart_.resize(bands + 1);
    bandFill_.resize(bands + 1);
  }
  // A line can cross every band.
  if (visits_.size() < bands) visits_.resize(bands);
  Clear();
}

bool LineBatch::Holds(const LineSpan& span) const {
  return bandHeight_ > 0 && SpanLanes::Fits(span);
}

std::size_t LineBatch::Slot(TPoint from, TPoint to) {
  const auto both = [](TPoint p) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32 |
           static_cast<std::uint32_t>(p.y);
  };
  const std::uint64_t hash = both(from) * 0x9E3779B97F4A7C15u ^ both(to) * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<std::size_t>(hash >> 40) & (kSlots - 1);
}

bool LineBatch::Add(TPoint from, TPoint to, const LineSpan& span, std::uint32_t colour) {
  const LineSpan down = Downward(span);
  const TRect box{std::min(down.first.x, down.last.x), down.first.y,
                  std::max(down.first.x, down.last.x) + 1, down.last.y + 1};
  const auto bands = static_cast<std::size_t>(LastBand(box) - FirstBand(box) + 1);
  if (held_ == lines_.size() || entries_ == order_.size() || visitsHeld_ + bands > visits_.size()) {
    return false;
  }
  Walk& walk = walks_[held_];
  // A steep span's lanes start on a row that is a multiple of eight, so
  // every band's share (a multiple of eight rows) is whole rounds.
  const std::int32_t lead = down.xMajor ? 0 : down.first.y % 8;
  walk.lanes.Start(down, width_, FirstBand(box) << bandShift_, colour, lead);
  walk.split = BandSplit(down, bandHeight_);
  latest_[Slot(from, to)] = static_cast<std::int32_t>(held_);
  order_[entries_] = Entry{static_cast<std::uint16_t>(held_), false, colour};
  lines_[held_] = Held{from, to, box, static_cast<std::int32_t>(entries_)};
  ++held_;
  ++entries_;
  visitsHeld_ += bands;
  return true;
}

TRect LineBatch::Again(TPoint from, TPoint to, std::uint32_t colour) {
  const std::int32_t latest = latest_[Slot(from, to)];
  if (latest < 0 || static_cast<std::size_t>(latest) >= held_ || entries_ == order_.size()) {
    return {};
  }
  Held& line = lines_[static_cast<std::size_t>(latest)];
  if (!(line.from == from && line.to == to)) return {};
  // The same end points give the same pixels in the same order, the later
  // entry painting over every one of them; the line's band shares stay
  // as they were.
  order_[static_cast<std::size_t>(line.entry)].dropped = true;
  order_[entries_] = Entry{static_cast<std::uint16_t>(latest), false, colour};
  line.entry = static_cast<std::int32_t>(entries_);
  ++entries_;
  return line.box;
}

void LineBatch::Clear() {
  held_ = 0;
  entries_ = 0;
  visitsHeld_ = 0;
}

void LineBatch::Draw(std::uint32_t* pixels) {
  if (entries_ == 0) return;
  const std::size_t bands = static_cast<std::size_t>((height_ + bandHeight_ - 1) >> bandShift_);
  std::fill(bandStart_.begin(), bandStart_.begin() + static_cast<std::ptrdiff_t>(bands) + 1, 0);

  // The live entries in order, gathered without a branch: which entries
  // were dropped follows no pattern.
  std::size_t lives = 0;
  for (std::size_t e = 0; e < entries_; ++e) {
    live_[lives] = static_cast<std::uint32_t>(e);
    lives += !order_[e].dropped;
  }
  // Each live line's colour, and how many shares each band has (counted as
  // a difference: +1 where a line's bands begin, -1 past the end).
  for (std::size_t w = 0; w < lives; ++w) {
    const Entry& entry = order_[live_[w]];
    walks_[entry.line].lanes.SetColour(entry.colour);
    const TRect& box = lines_[entry.line].box;
    ++bandStart_[static_cast<std::size_t>(FirstBand(box))];
    --bandStart_[static_cast<std::size_t>(LastBand(box)) + 1];
  }
  // Each band's first slot in visits_, and its fill cursor.
  std::int32_t crossing = 0;
  std::int32_t next = 0;
  for (std::size_t band = 0; band < bands; ++band) {
    crossing += bandStart_[band];
    bandStart_[band] = next;
    bandFill_[band] = next;
    next += crossing;
  }
  bandStart_[bands] = next;
  for (std::size_t w = 0; w < lives; ++w) {
    const std::uint16_t line = order_[live_[w]].line;
    const TRect& box = lines_[line].box;
    for (std::int32_t band = FirstBand(box); band <= LastBand(box); ++band) {
      visits_[static_cast<std::size_t>(bandFill_[static_cast<std::size_t>(band)]++)] = line;
    }
  }

  const std::size_t bandPixels =
      static_cast<std::size_t>(bandHeight_) * static_cast<std::size_t>(width_);
  // Modulo 2^16, as the lanes count.
  const auto nextBand = static_cast<std::uint16_t>(bandPixels);
  const std::uint16_t* const visit = visits_.data();
  for (std::size_t band = 0; band < bands; ++band) {
    std::uint32_t* const first = pixels + band * bandPixels;
    const std::int32_t end = bandStart_[band + 1];
    for (std::int32_t v = bandStart_[band]; v < end; ++v) {
      if (v + kPrefetchDistance < end) {
        __builtin_prefetch(&walks_[visit[v + kPrefetchDistance]], 1);
      }
      Walk& walk = walks_[visit[v]];
      walk.lanes.Paint(first, walk.split.Share(), nextBand);
      if (walk.split.Left() > 0) walk.split.Next();
    }
  }
  Clear();
}
