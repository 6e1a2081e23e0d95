// The held lines: each distinct line's walk set up as it comes, repeats
// found by their end points in a hash table; when drawn, the lines sorted
// by their latest drawings, their band shares listed band by band in that
// order, and the bands painted from the top.
#include "platform/raster/line_batch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/raster/region_fetch.h"

namespace {

// Hash slots: a batch starts on the first kFewestSlots and spreads to four
// for each line it can hold. Powers of two.
constexpr std::size_t kFewestSlots = 8192;
constexpr std::size_t kSlotsPerLine = 4;

// Walks whose state the band loop is about to read, fetched this many
// visits ahead: a walk is read once per band, from anywhere in the batch.
constexpr std::int32_t kPrefetchDistance = 4;

// Cache lines of the next band's pixels fetched at each visit of this band.
// On screen a batch is one frame's lines, drawn between two waits for the
// display, and the processor comes back from a wait with few of the pixels
// still in its caches: a steep span then misses at every row, one miss
// after another. Fetched a band ahead, the lines arrive together while the
// band before is painted. At 1920 x 1080 a frame's band has from a few
// hundred to about 3,400 visits, and the next band about 1,800 cache lines
// in the columns the batch's lines cover: at four a visit, most bands have
// the next one fetched well before they end.
constexpr int kBandFetchesPerVisit = 4;

std::size_t SlotsFor(std::size_t lines) {
  std::size_t slots = kFewestSlots;
  while (slots < lines * kSlotsPerLine) slots *= 2;
  return slots;
}

}  // namespace

LineBatch::LineBatch(std::size_t lines, std::size_t entries, std::size_t visits)
    : lines_(std::clamp<std::size_t>(lines, 1,
                                     std::numeric_limits<std::uint16_t>::max() + std::size_t{1})),
      boxes_(lines_.size()),
      entryLimit_(std::clamp<std::size_t>(entries, 1,
                                          std::size_t{std::numeric_limits<std::int32_t>::max()})),
      walks_(lines_.size()),
      order_(lines_.size()),
      sorting_(lines_.size()),
      visits_(visits),
      latest_(SlotsFor(lines_.size()), 0),
      slotMask_(kFewestSlots - 1) {}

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
  // Exactly as many band entries as a new batch of this size has, so that a
  // sanitizer sees any read past them; shrinking keeps the storage.
  bandStart_.resize(bands + 1);
  bandFill_.resize(bands + 1);
  // A line can cross every band.
  if (visits_.size() < bands) visits_.resize(bands);
  // No slot names a line of an earlier size: a batch sized anew finds its
  // repeats just as a new one does.
  std::memset(latest_.data(), 0, latest_.size() * sizeof(latest_[0]));
  Clear();
}

bool LineBatch::Holds(const LineSpan& span) const {
  return bandHeight_ > 0 && SpanLanes::Fits(span);
}

std::size_t LineBatch::Slot(TPoint from, TPoint to) const {
  const auto both = [](TPoint p) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32 |
           static_cast<std::uint32_t>(p.y);
  };
  const std::uint64_t hash = both(from) * 0x9E3779B97F4A7C15u ^ both(to) * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<std::size_t>(hash >> 40) & slotMask_;
}

void LineBatch::GrowSlots() {
  slotMask_ = slotMask_ * 2 + 1;
  for (std::size_t line = 0; line < held_; ++line) {
    latest_[Slot(lines_[line].from, lines_[line].to)] = static_cast<std::uint16_t>(line);
  }
}

bool LineBatch::Add(TPoint from, TPoint to, const LineSpan& span, std::uint32_t colour) {
  const LineSpan down = Downward(span);
  const TRect box{std::min(down.first.x, down.last.x), down.first.y,
                  std::max(down.first.x, down.last.x) + 1, down.last.y + 1};
  const auto bands = static_cast<std::size_t>(LastBand(box) - FirstBand(box) + 1);
  if (held_ == lines_.size() || entries_ == entryLimit_ || visitsHeld_ + bands > visits_.size()) {
    return false;
  }
  Walk& walk = walks_[held_];
  // A steep span's lanes start on a row that is a multiple of eight, so
  // every band's share (a multiple of eight rows) is whole rounds.
  const std::int32_t lead = down.xMajor ? 0 : down.first.y % 8;
  walk.lanes.Start(down, width_, FirstBand(box) << bandShift_, colour, lead);
  walk.split = BandSplit(down, bandHeight_);
  latest_[Slot(from, to)] = static_cast<std::uint16_t>(held_);
  lines_[held_] = Held{from, to, entries_, colour};
  boxes_[held_] = box;
  ++held_;
  ++entries_;
  visitsHeld_ += bands;
  if (held_ * kSlotsPerLine > slotMask_ + 1 && slotMask_ + 1 < latest_.size()) GrowSlots();
  return true;
}

bool LineBatch::Again(TPoint from, TPoint to, std::uint32_t colour) {
  // A slot may name a line of an earlier batch, or one with other end
  // points: both are checked.
  const std::uint16_t latest = latest_[Slot(from, to)];
  if (latest >= held_ || entries_ == entryLimit_) return false;
  Held& line = lines_[latest];
  if (!(line.from == from && line.to == to)) return false;
  // The same end points give the same pixels in the same order, the later
  // drawing painting over every one of them; the line's band shares stay
  // as they were.
  line.entry = entries_++;
  line.colour = colour;
  return true;
}

void LineBatch::Clear() {
  held_ = 0;
  entries_ = 0;
  visitsHeld_ = 0;
  slotMask_ = kFewestSlots - 1;
}

const std::uint64_t* LineBatch::InDrawingOrder() {
  std::uint64_t* sorted = order_.data();
  for (std::size_t line = 0; line < held_; ++line) {
    sorted[line] = std::uint64_t{lines_[line].entry} << 16 | line;
  }
  // With no repeats the lines are in order already. Otherwise sorted by
  // their latest numbers a byte at a time from the lowest (each pass keeps
  // the order of the one before among equal bytes), as many bytes as the
  // numbers use.
  if (entries_ == held_) return sorted;
  std::uint64_t* other = sorting_.data();
  const std::uint64_t largest = entries_ - 1;
  for (unsigned shift = 16; (largest >> (shift - 16)) != 0; shift += 8) {
    std::array<std::uint32_t, 256> start{};
    for (std::size_t i = 0; i < held_; ++i) ++start[(sorted[i] >> shift) & 0xFF];
    std::uint32_t next = 0;
    for (std::uint32_t& first : start) next += std::exchange(first, next);
    for (std::size_t i = 0; i < held_; ++i) other[start[(sorted[i] >> shift) & 0xFF]++] = sorted[i];
    std::swap(sorted, other);
  }
  return sorted;
}

void LineBatch::Draw(std::uint32_t* pixels) {
  if (entries_ == 0) return;
  const std::size_t bands = static_cast<std::size_t>((height_ + bandHeight_ - 1) >> bandShift_);
  std::fill(bandStart_.begin(), bandStart_.begin() + static_cast<std::ptrdiff_t>(bands) + 1, 0);

  const std::uint64_t* const order = InDrawingOrder();
  // Each line's colour, and how many shares each band has (counted as a
  // difference: +1 where a line's bands begin, -1 past the end); and the
  // columns [left, right) that the lines' boxes cover.
  std::int32_t left = width_;
  std::int32_t right = 0;
  for (std::size_t i = 0; i < held_; ++i) {
    const auto line = static_cast<std::uint16_t>(order[i]);
    walks_[line].lanes.SetColour(lines_[line].colour);
    const TRect& box = boxes_[line];
    ++bandStart_[static_cast<std::size_t>(FirstBand(box))];
    --bandStart_[static_cast<std::size_t>(LastBand(box)) + 1];
    left = std::min(left, box.left);
    right = std::max(right, box.right);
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
  for (std::size_t i = 0; i < held_; ++i) {
    const auto line = static_cast<std::uint16_t>(order[i]);
    const TRect& box = boxes_[line];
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
    // The next band's pixels in the lines' columns, when it has shares.
    RegionFetch ahead;
    if (band + 1 < bands && bandStart_[band + 2] > end) {
      const auto top = static_cast<std::int32_t>((band + 1) << bandShift_);
      ahead = RegionFetch(pixels, width_, top, std::min(bandHeight_, height_ - top), left, right);
    }
    for (std::int32_t v = bandStart_[band]; v < end; ++v) {
      ahead.Fetch(kBandFetchesPerVisit);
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
