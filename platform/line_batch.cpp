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

LineBatch::LineBatch(std::size_t lines, std::size_t entries, std::size_t visits)
    : lines_(std::clamp<std::size_t>(lines, 1, std::numeric_limits<std::uint16_t>::max() + std::size_t{1})),
      order_(std::max<std::size_t>(entries, 1)),
      live_(order_.size()),
      walks_(lines_.size()),
      walkBands_(lines_.size()),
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
  if (held_ == lines_.size() || entries_ == order_.size() || visitsHeld_ + bands > visits_.size()) {
    return false;
  }
  latest_[Slot(from, to)] = static_cast<std::int32_t>(held_);
  order_[entries_] = Entry{static_cast<std::uint16_t>(held_), false, colour};
  lines_[held_] = Held{from,
                       to,
                       down.first,
                       down.last,
                       static_cast<std::int16_t>(down.count),
                       static_cast<std::int16_t>(down.error),
                       static_cast<std::int16_t>(down.errorStep),
                       static_cast<std::int16_t>(down.errorReset),
                       static_cast<std::int16_t>(down.lastError),
                       down.xMajor,
                       static_cast<std::int8_t>(down.majorSign),
                       static_cast<std::int8_t>(down.minorSign),
                       static_cast<std::int32_t>(bands),
                       static_cast<std::int32_t>(entries_)};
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
  return TRect{std::min(line.first.x, line.last.x), line.first.y,
               std::max(line.first.x, line.last.x) + 1, line.last.y + 1};
}

void LineBatch::Clear() {
  held_ = 0;
  entries_ = 0;
  visitsHeld_ = 0;
}

void LineBatch::Draw(std::uint32_t* pixels) {
  if (entries_ == 0) return;
  const std::int32_t height = bandHeight_;
  const std::size_t bands = static_cast<std::size_t>((height_ + height - 1) >> bandShift_);
  std::fill(bandStart_.begin(), bandStart_.begin() + static_cast<std::ptrdiff_t>(bands) + 1, 0);

  // The live entries in order, gathered without a branch: which entries
  // were dropped follows no pattern.
  std::size_t lives = 0;
  for (std::size_t e = 0; e < entries_; ++e) {
    live_[lives] = static_cast<std::uint32_t>(e);
    lives += !order_[e].dropped;
  }
  // Their walks, and how many shares each band has (counted as a
  // difference: +1 where a line's bands begin, -1 past the end).
  const std::size_t walks = lives;
  for (std::size_t w = 0; w < walks; ++w) {
    const Entry& entry = order_[live_[w]];
    const LineSpan span = lines_[entry.line].Span();
    Walk& walk = walks_[w];
    const BandRange range{span.first.y >> bandShift_, span.last.y >> bandShift_};
    walkBands_[w] = range;
    // A steep span's lanes start on a row that is a multiple of eight, so
    // every band's share (a multiple of eight rows) is whole rounds.
    const std::int32_t lead = span.xMajor ? 0 : span.first.y % 8;
    walk.lanes.Start(span, width_, range.first * height, entry.colour, lead);
    walk.split = BandSplit(span, height);
    ++bandStart_[static_cast<std::size_t>(range.first)];
    --bandStart_[static_cast<std::size_t>(range.last) + 1];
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
    for (std::int32_t band = walkBands_[w].first; band <= walkBands_[w].last; ++band) {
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
        __builtin_prefetch(&walks_[visit[v + kPrefetchDistance]], 1);
      }
      Walk& walk = walks_[visit[v]];
      walk.lanes.Paint(first, walk.split.Share(), nextBand);
      if (walk.split.Left() > 0) walk.split.Next();
    }
  }
  Clear();
}
