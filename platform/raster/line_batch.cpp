// The held lines: each distinct line's walk set up as it comes, repeats
// found by their end points in a hash table; when drawn, the lines sorted
// by their latest drawings (a radix sort), their band shares listed band by
// band in that order, and the bands painted from the top.
#include "platform/raster/line_batch.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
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

// A held line as the sort sees it: the number of its latest drawing above,
// the line (its index, 16 bits) below, so that sorting the keys sorts the
// lines by their latest drawings.
constexpr unsigned kLatestShift = 16;
std::uint64_t DrawingKey(std::uint32_t latest, std::size_t line) {
  return std::uint64_t{latest} << kLatestShift | line;
}
std::uint16_t HeldLineOf(std::uint64_t key) { return static_cast<std::uint16_t>(key); }

// Whether a span lies in a buffer of width x height pixels: both its ends
// do, since it is a straight run of pixels.
[[maybe_unused]] bool InBuffer(const LineSpan& span, std::int32_t width, std::int32_t height) {
  const auto inside = [=](PixelPoint p) {
    return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height;
  };
  return span.count > 0 && inside(span.first) && inside(span.last);
}

}  // namespace

LineBatch::LineBatch(std::size_t lines, std::size_t entries, std::size_t visits,
                     const RasterSwitches& switches)
    : merging_(switches.merging),
      lanes_(switches.lanes),
      fetchAhead_(switches.fetchAhead),
      lines_(std::clamp<std::size_t>(lines, 1,
                                     std::numeric_limits<std::uint16_t>::max() + std::size_t{1})),
      boxes_(lines_.size()),
      entryLimit_(std::clamp<std::size_t>(entries, 1,
                                          std::size_t{std::numeric_limits<std::int32_t>::max()})),
      walks_(lines_.size()),
      order_(lines_.size()),
      sorting_(lines_.size()),
      visits_(visits),
      latest_(SlotsFor(lines_.size()), 0),
      slotMask_(kFewestSlots - 1) {
  assert(lines >= 1 && lines <= std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1);
  assert(entries >= 1 && entries <= std::size_t{1} << 31);
}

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
  bands_ =
      bandHeight_ == 0 ? 0 : static_cast<std::size_t>((height_ + bandHeight_ - 1) >> bandShift_);
  // Exactly as many band entries as a new batch of this size has, so that a
  // sanitizer sees any read past them; shrinking keeps the storage.
  bandStart_.resize(bands_ + 1);
  bandFill_.resize(bands_ + 1);
  // A line can cross every band.
  if (visits_.size() < bands_) visits_.resize(bands_);
  // No slot names a line of an earlier size: a batch sized anew finds its
  // repeats just as a new one does.
  std::memset(latest_.data(), 0, latest_.size() * sizeof(latest_[0]));
  Clear();
}

bool LineBatch::Holds(const LineSpan& span) const {
  assert(InBuffer(span, width_, height_));
  return bandHeight_ > 0 && SpanLanes::Fits(span);
}

std::size_t LineBatch::Slot(PixelPoint from, PixelPoint to) const {
  const auto both = [](PixelPoint p) {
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

bool LineBatch::Add(PixelPoint from, PixelPoint to, const LineSpan& span, std::uint32_t colour) {
  assert(Holds(span));
  // MergeRepeat() knows the line by its end points: the span must be theirs.
  assert(span == ClipLine(from, to, PixelRect{0, 0, width_, height_}));
  const LineSpan down = Downward(span);
  const PixelRect box{std::min(down.first.x, down.last.x), down.first.y,
                      std::max(down.first.x, down.last.x) + 1, down.last.y + 1};
  const auto bands = static_cast<std::size_t>(LastBand(box) - FirstBand(box) + 1);
  if (held_ == lines_.size() || entries_ == entryLimit_ || visitsHeld_ + bands > visits_.size()) {
    return false;
  }
  Walk& walk = walks_[held_];
  // A steep span's lanes start on a row that is a multiple of eight, so
  // every band's share (a multiple of eight rows) is whole rounds.
  const std::int32_t lead = down.xMajor ? 0 : down.first.y % 8;
  if (lanes_) {
    walk.span.lanes.Start(down, width_, FirstBand(box) << bandShift_, colour, lead);
  } else {
    std::construct_at(&walk.span.steps)
        ->Start(down, width_, FirstBand(box) << bandShift_, colour, lead);
  }
  walk.split = BandSplit(down, bandHeight_);
  if (merging_) latest_[Slot(from, to)] = static_cast<std::uint16_t>(held_);
  lines_[held_] = Held{from, to, entries_, colour};
  boxes_[held_] = box;
  ++held_;
  ++entries_;
  visitsHeld_ += bands;
  if (merging_) {
    if (held_ * kSlotsPerLine > slotMask_ + 1 && slotMask_ + 1 < latest_.size()) GrowSlots();
  }
  return true;
}

bool LineBatch::MergeRepeat(PixelPoint from, PixelPoint to, std::uint32_t colour) {
  if (!merging_) return false;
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

void LineBatch::Draw(std::uint32_t* pixels) {
  if (entries_ == 0) return;
  assert(pixels != nullptr);
  const std::uint64_t* const order = SortByLatestDrawing();
  const Columns columns = CountShares(order);
  ListVisits(order);
  if (lanes_) {
    PaintBands<SpanLanes>(pixels, columns);
  } else {
    PaintBands<SpanSteps>(pixels, columns);
  }
  Clear();
}

const std::uint64_t* LineBatch::SortByLatestDrawing() {
  std::uint64_t* sorted = order_.data();
  for (std::size_t line = 0; line < held_; ++line) {
    sorted[line] = DrawingKey(lines_[line].entry, line);
  }
  // With no repeats the lines are in order already. Otherwise a radix sort,
  // least significant digit first: by their latest numbers a byte at a time
  // from the lowest (each pass keeps the order of the one before among
  // equal bytes), as many bytes as the numbers use.
  if (entries_ == held_) return sorted;
  std::uint64_t* other = sorting_.data();
  const std::uint64_t largest = entries_ - 1;
  for (unsigned shift = kLatestShift; (largest >> (shift - kLatestShift)) != 0; shift += 8) {
    std::array<std::uint32_t, 256> start{};
    for (std::size_t i = 0; i < held_; ++i) ++start[(sorted[i] >> shift) & 0xFF];
    std::uint32_t next = 0;
    for (std::uint32_t& first : start) next += std::exchange(first, next);
    for (std::size_t i = 0; i < held_; ++i) other[start[(sorted[i] >> shift) & 0xFF]++] = sorted[i];
    std::swap(sorted, other);
  }
  return sorted;
}

LineBatch::Columns LineBatch::CountShares(const std::uint64_t* order) {
  std::fill(bandStart_.begin(), bandStart_.begin() + static_cast<std::ptrdiff_t>(bands_) + 1, 0);
  Columns columns{width_, 0};
  for (std::size_t i = 0; i < held_; ++i) {
    const std::uint16_t line = HeldLineOf(order[i]);
    SpanPainter& span = walks_[line].span;
    if (lanes_) {
      span.lanes.SetColour(lines_[line].colour);
    } else {
      span.steps.SetColour(lines_[line].colour);
    }
    const PixelRect& box = boxes_[line];
    ++bandStart_[static_cast<std::size_t>(FirstBand(box))];
    --bandStart_[static_cast<std::size_t>(LastBand(box)) + 1];
    columns.left = std::min(columns.left, box.left);
    columns.right = std::max(columns.right, box.right);
  }
  return columns;
}

void LineBatch::ListVisits(const std::uint64_t* order) {
  // Each band's first slot in visits_, and its fill cursor.
  std::int32_t crossing = 0;
  std::int32_t next = 0;
  for (std::size_t band = 0; band < bands_; ++band) {
    crossing += bandStart_[band];
    bandStart_[band] = next;
    bandFill_[band] = next;
    next += crossing;
  }
  bandStart_[bands_] = next;
  for (std::size_t i = 0; i < held_; ++i) {
    const std::uint16_t line = HeldLineOf(order[i]);
    const PixelRect& box = boxes_[line];
    for (std::int32_t band = FirstBand(box); band <= LastBand(box); ++band) {
      visits_[static_cast<std::size_t>(bandFill_[static_cast<std::size_t>(band)]++)] = line;
    }
  }
}

template <class Painter>
void LineBatch::PaintBands(std::uint32_t* pixels, Columns columns) {
  const std::size_t bands = bands_;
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
    if (fetchAhead_) {
      if (band + 1 < bands && bandStart_[band + 2] > end) {
        const auto top = static_cast<std::int32_t>((band + 1) << bandShift_);
        ahead = RegionFetch(pixels, width_, top, std::min(bandHeight_, height_ - top), columns.left,
                            columns.right);
      }
    }
    for (std::int32_t v = bandStart_[band]; v < end; ++v) {
      ahead.Fetch(kBandFetchesPerVisit);  // nothing when not fetching ahead
      if (v + kPrefetchDistance < end) {
        __builtin_prefetch(&walks_[visit[v + kPrefetchDistance]], 1);
      }
      Walk& walk = walks_[visit[v]];
      if constexpr (std::is_same_v<Painter, SpanLanes>) {
        walk.span.lanes.Paint(first, walk.split.Share(), nextBand);
      } else {
        walk.span.steps.Paint(first, walk.split.Share(), nextBand);
      }
      if (walk.split.Left() > 0) walk.split.Next();
    }
  }
}
