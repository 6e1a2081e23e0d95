// The held lines: finding repeats as they come, then, when drawn, each live
// line's walk set up, its band shares listed band by band, and the bands
// painted from the top.
#include "platform/line_batch.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kSlots = 8192;  // a power of two

// Walks whose state the band loop is about to read, fetched this many
// visits ahead: a walk is read once per band, from anywhere in the batch.
constexpr std::int32_t kPrefetchDistance = 4;

}  // namespace

LineBatch::LineBatch(std::size_t lines, std::size_t visits)
    : lines_(std::min<std::size_t>(lines, std::numeric_limits<std::uint16_t>::max() + std::size_t{1})),
      walks_(lines_.size()),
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

std::size_t LineBatch::Bands(TPoint first, TPoint last) const {
  return static_cast<std::size_t>((last.y >> bandShift_) - (first.y >> bandShift_)) + 1;
}

bool LineBatch::Full(std::size_t bands) const {
  return held_ == lines_.size() || visitsHeld_ + bands > visits_.size();
}

LineSpan LineBatch::Held::Span() const {
  LineSpan span;
  span.count = count;
  span.first = first;
  span.last = last;
  span.xMajor = xMajor;
  span.majorSign = majorSign;
  span.minorSign = minorSign;
  span.error = error;
  span.errorStep = errorStep;
  span.errorReset = errorReset;
  span.lastError = lastError;
  return span;
}

bool LineBatch::Add(TPoint from, TPoint to, const LineSpan& span, std::uint32_t colour) {
  const LineSpan down = Downward(span);
  const std::size_t bands = Bands(down.first, down.last);
  if (Full(bands)) return false;
  std::int32_t& latest = latest_[Slot(from, to)];
  if (latest >= 0 && static_cast<std::size_t>(latest) < held_) {
    // Drawn again from the same end points after all (the caller asks
    // Again() first only when it can skip the clipping).
    Held& earlier = lines_[static_cast<std::size_t>(latest)];
    if (earlier.from == from && earlier.to == to) earlier.repeated = true;
  }
  latest = static_cast<std::int32_t>(held_);
  lines_[held_] = Held{from,
                       to,
                       down.first,
                       down.last,
                       static_cast<std::int32_t>(down.count),
                       static_cast<std::int32_t>(down.error),
                       static_cast<std::int32_t>(down.errorStep),
                       static_cast<std::int32_t>(down.errorReset),
                       static_cast<std::int32_t>(down.lastError),
                       colour,
                       down.xMajor,
                       static_cast<std::int8_t>(down.majorSign),
                       static_cast<std::int8_t>(down.minorSign),
                       false};
  ++held_;
  visitsHeld_ += bands;
  return true;
}

TRect LineBatch::Again(TPoint from, TPoint to, std::uint32_t colour) {
  std::int32_t& latest = latest_[Slot(from, to)];
  if (latest < 0 || static_cast<std::size_t>(latest) >= held_) return {};
  Held& earlier = lines_[static_cast<std::size_t>(latest)];
  if (!(earlier.from == from && earlier.to == to)) return {};
  const std::size_t bands = Bands(earlier.first, earlier.last);
  if (Full(bands)) return {};
  // The same end points give the same pixels in the same order, the
  // later copy painting over every one of them.
  earlier.repeated = true;
  Held& again = lines_[held_];
  again = earlier;
  again.colour = colour;
  again.repeated = false;
  latest = static_cast<std::int32_t>(held_);
  ++held_;
  visitsHeld_ += bands;
  return TRect{std::min(again.first.x, again.last.x), again.first.y,
               std::max(again.first.x, again.last.x) + 1, again.last.y + 1};
}

void LineBatch::Clear() {
  held_ = 0;
  visitsHeld_ = 0;
}

void LineBatch::Draw(std::uint32_t* pixels) {
  if (held_ == 0) return;
  const std::int32_t height = bandHeight_;
  const std::size_t bands = static_cast<std::size_t>((height_ + height - 1) >> bandShift_);
  std::fill(bandStart_.begin(), bandStart_.begin() + static_cast<std::ptrdiff_t>(bands) + 1, 0);

  // The walks of the lines still live, and how many shares each band has
  // (counted as a difference: +1 where a line's bands begin, -1 past the end).
  std::size_t walks = 0;
  for (std::size_t i = 0; i < held_; ++i) {
    const Held& held = lines_[i];
    if (held.repeated) continue;
    const LineSpan span = held.Span();
    Walk& walk = walks_[walks++];
    walk.firstBand = span.first.y >> bandShift_;
    walk.lastBand = span.last.y >> bandShift_;
    // A steep span's lanes start on a row that is a multiple of eight, so
    // every band's share (a multiple of eight rows) is whole rounds.
    const std::int32_t lead = span.xMajor ? 0 : span.first.y % 8;
    walk.lanes.Start(span, width_, walk.firstBand * height, held.colour, lead);
    walk.split = BandSplit(span, height);
    ++bandStart_[static_cast<std::size_t>(walk.firstBand)];
    --bandStart_[static_cast<std::size_t>(walk.lastBand) + 1];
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
  for (std::size_t w = 0; w < walks; ++w) {
    for (std::int32_t band = walks_[w].firstBand; band <= walks_[w].lastBand; ++band) {
      visits_[static_cast<std::size_t>(bandFill_[static_cast<std::size_t>(band)]++)] =
          static_cast<std::uint16_t>(w);
    }
  }

  const std::size_t bandPixels = static_cast<std::size_t>(height) * static_cast<std::size_t>(width_);
  // Modulo 2^16, as the lanes count.
  const auto nextBand = static_cast<std::uint16_t>(bandPixels);
  const std::uint16_t* const visit = visits_.data();
  for (std::size_t band = 0; band < bands; ++band) {
    std::uint32_t* const first = pixels + band * bandPixels;
    const std::int32_t end = bandStart_[band + 1];
    for (std::int32_t v = bandStart_[band]; v < end; ++v) {
      if (v + kPrefetchDistance < end) {
        const char* ahead = reinterpret_cast<const char*>(&walks_[visit[v + kPrefetchDistance]]);
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
      }
      Walk& walk = walks_[visit[v]];
      walk.lanes.Paint(first, walk.split.Share(), nextBand);
      if (walk.split.Left() > 0) walk.split.Next();
    }
  }
  Clear();
}
