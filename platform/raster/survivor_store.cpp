// Writing survivor tiles into frame buffers and painting frames from them.
#include "platform/raster/survivor_store.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

constexpr std::uint8_t kWholeRows = 1;
constexpr std::uint8_t kSixBitIndices = 2;
constexpr std::size_t kMostSixBitOwners = 64;
// The most a tile's header, masks and owners can take: the tile step, three
// bytes, the masks, and each owner as a 0 and five bytes.
constexpr std::size_t kMostTileBytes =
    5 + 3 + 2 * SurvivorStore::kTileSize + 6 * SurvivorStore::kTileSize * SurvivorStore::kTileSize;
// Six-bit indices are read four bytes at a time; the last group of a frame
// may stand one byte short of that.
constexpr std::size_t kReadPadding = 1;
// A frame's buffer grows by a quarter and this much: a few copies while it
// is first learned, and little room left unused.
constexpr std::size_t kGrowthBytes = std::size_t{64} << 10;

std::uint8_t* PutNumber(std::uint8_t* out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
  return out;
}

std::uint32_t ReadNumber(const std::uint8_t*& at) {
  std::uint32_t value = *at++;
  if (value < 0x80) return value;
  value &= 0x7F;
  for (unsigned shift = 7;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= std::uint32_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80u) == 0) return value;
  }
}

// Index `i` of a tile's six-bit indices, four in each three bytes.
std::uint32_t SixBitIndex(const std::uint8_t* indices, std::uint32_t i) {
  std::uint32_t group;
  std::memcpy(&group, indices + (i >> 2) * 3, sizeof group);
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap32(group);
  return (group >> ((i & 3) * 6)) & 0x3F;
}

}  // namespace

void SurvivorStore::BeginFrame() {
  learning_.learned = true;
  learning_.tiles = 0;
  learning_.survivors = 0;
  lastTile_ = 0;
  learning_.bytes.clear();
  learning_.damage.clear();
}

void SurvivorStore::AddTile(std::uint32_t tile, const std::uint16_t (&rows)[kTileSize],
                            const std::uint32_t* owners) {
  std::int32_t first = 0;
  while (first < kTileSize && rows[first] == 0) ++first;
  assert(first < kTileSize && tile >= lastTile_);
  std::int32_t last = kTileSize - 1;
  while (rows[last] == 0) --last;
  std::size_t survivors = 0;
  bool whole = true;
  for (std::int32_t row = first; row <= last; ++row) {
    survivors += static_cast<std::size_t>(std::popcount(rows[row]));
    whole = whole && rows[row] == 0xFFFF;
  }

  // The distinct owners, ascending, and each one's index among them.
  ++markNow_;
  if (markNow_ == 0) {  // the marks have come round: none may look current
    std::fill(ownerMark_.begin(), ownerMark_.end(), 0u);
    markNow_ = 1;
  }
  distinct_.clear();
  for (std::size_t i = 0; i < survivors; ++i) {
    const std::uint32_t owner = owners[i];
    if (owner >= ownerMark_.size()) {
      ownerMark_.resize(std::size_t{owner} + 1, 0u);
      ownerIndex_.resize(std::size_t{owner} + 1);
    }
    if (ownerMark_[owner] != markNow_) {
      ownerMark_[owner] = markNow_;
      distinct_.push_back(owner);
    }
  }
  std::sort(distinct_.begin(), distinct_.end());
  for (std::size_t i = 0; i < distinct_.size(); ++i) {
    ownerIndex_[distinct_[i]] = static_cast<std::uint8_t>(i);
  }
  const bool sixBit = distinct_.size() <= kMostSixBitOwners;

  // Written straight into room made for the most a tile can take.
  Bytes& bytes = learning_.bytes;
  const std::size_t most = kMostTileBytes + survivors + kReadPadding;
  const std::size_t used = bytes.size();
  if (used + most > bytes.capacity()) {
    bytes.reserve(std::max(used + most, bytes.capacity() + bytes.capacity() / 4 + kGrowthBytes));
  }
  bytes.resize(used + most);
  std::uint8_t* out = PutNumber(bytes.data() + used, tile - lastTile_);
  lastTile_ = tile;
  *out++ = static_cast<std::uint8_t>(first << 4 | (last - first));
  *out++ = static_cast<std::uint8_t>(distinct_.size() - 1);
  *out++ = static_cast<std::uint8_t>((whole ? kWholeRows : 0) | (sixBit ? kSixBitIndices : 0));
  if (!whole) {
    for (std::int32_t row = first; row <= last; ++row) {
      *out++ = static_cast<std::uint8_t>(rows[row]);
      *out++ = static_cast<std::uint8_t>(rows[row] >> 8);
    }
  }
  out = PutNumber(out, distinct_[0]);
  for (std::size_t i = 1; i < distinct_.size(); ++i) {
    const std::uint32_t step = distinct_[i] - distinct_[i - 1];
    if (step < 0x100) {
      *out++ = static_cast<std::uint8_t>(step);
    } else {
      *out++ = 0;
      out = PutNumber(out, step);
    }
  }
  if (sixBit) {
    for (std::size_t i = 0; i < survivors; i += 4) {
      std::uint32_t group = 0;
      for (std::size_t k = i; k < std::min(i + 4, survivors); ++k) {
        group |= std::uint32_t{ownerIndex_[owners[k]]} << ((k - i) * 6);
      }
      out[0] = static_cast<std::uint8_t>(group);
      out[1] = static_cast<std::uint8_t>(group >> 8);
      out[2] = static_cast<std::uint8_t>(group >> 16);
      out += 3;
    }
  } else {
    for (std::size_t i = 0; i < survivors; ++i) *out++ = ownerIndex_[owners[i]];
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  ++learning_.tiles;
  learning_.survivors += survivors;
}

void SurvivorStore::EndFrame(std::size_t frame, const std::vector<PixelRect>& damage) {
  learning_.bytes.insert(learning_.bytes.end(), kReadPadding, 0);
  learning_.damage.assign(damage.begin(), damage.end());
  if (frames_.size() <= frame) frames_.resize(frame + 1);
  std::swap(frames_[frame], learning_);
  learning_.learned = false;
}

void SurvivorStore::KeepFrames(std::size_t frames) {
  if (frames < frames_.size()) frames_.resize(frames);
}

void SurvivorStore::Clear() { std::vector<Frame>().swap(frames_); }

void SurvivorStore::Release() {
  Clear();
  learning_ = Frame{};
  std::vector<std::uint32_t>().swap(distinct_);
  std::vector<std::uint8_t>().swap(ownerIndex_);
  std::vector<std::uint32_t>().swap(ownerMark_);
  markNow_ = 0;
}

std::size_t SurvivorStore::HeldBytes() const {
  std::size_t held = 0;
  for (const Frame& frame : frames_) held += frame.bytes.capacity();
  return held;
}

void SurvivorStore::Paint(std::size_t frame, const std::uint32_t* colours, std::uint32_t* pixels,
                          std::int32_t width) const {
  const Frame& learned = frames_[frame];
  assert(learned.learned);
  const std::size_t tilesPerRow = static_cast<std::size_t>(TilesPerRow(width));
  const std::ptrdiff_t pitch = width;
  const std::uint8_t* at = learned.bytes.data();
  std::size_t tile = 0;
  std::uint32_t tileColours[kTileSize * kTileSize];
  for (std::size_t n = 0; n < learned.tiles; ++n) {
    tile += ReadNumber(at);
    const std::int32_t first = at[0] >> 4;
    const std::int32_t rows = (at[0] & 0xF) + 1;
    const std::size_t owners = std::size_t{at[1]} + 1;
    const std::uint8_t flags = at[2];
    at += 3;
    const std::uint8_t* const masks = at;
    if ((flags & kWholeRows) == 0) at += 2 * rows;
    std::uint32_t owner = ReadNumber(at);
    tileColours[0] = colours[owner];
    for (std::size_t i = 1; i < owners; ++i) {
      const std::uint32_t step = *at++;
      owner += step != 0 ? step : ReadNumber(at);
      tileColours[i] = colours[owner];
    }
    const auto tileTop = static_cast<std::ptrdiff_t>(tile / tilesPerRow) * kTileSize;
    const auto tileLeft = static_cast<std::ptrdiff_t>(tile % tilesPerRow) * kTileSize;
    std::uint32_t* row = pixels + (tileTop + first) * pitch + tileLeft;
    // Row r's survivors, bit x for column x.
    const auto rowMask = [&](std::int32_t r) {
      return (flags & kWholeRows) != 0
                 ? 0xFFFFu
                 : std::uint32_t{masks[2 * r]} | std::uint32_t{masks[2 * r + 1]} << 8;
    };
    if ((flags & kSixBitIndices) != 0) {
      std::uint32_t index = 0;
      for (std::int32_t r = 0; r < rows; ++r, row += pitch) {
        std::uint32_t mask = rowMask(r);
        if (mask == 0xFFFF && (index & 3) == 0) {
          // A whole row from whole groups: sixteen indices in twelve bytes.
          const std::uint8_t* group = at + (index >> 2) * 3;
          for (std::int32_t x = 0; x < kTileSize; x += 4, group += 3) {
            const std::uint32_t four = std::uint32_t{group[0]} | std::uint32_t{group[1]} << 8 |
                                       std::uint32_t{group[2]} << 16;
            row[x] = tileColours[four & 0x3F];
            row[x + 1] = tileColours[(four >> 6) & 0x3F];
            row[x + 2] = tileColours[(four >> 12) & 0x3F];
            row[x + 3] = tileColours[four >> 18];
          }
          index += kTileSize;
          continue;
        }
        for (; mask != 0; mask &= mask - 1) {
          row[std::countr_zero(mask)] = tileColours[SixBitIndex(at, index++)];
        }
      }
      at += (index + 3) / 4 * 3;
    } else {
      for (std::int32_t r = 0; r < rows; ++r, row += pitch) {
        std::uint32_t mask = rowMask(r);
        if (mask == 0xFFFF) {
          for (std::int32_t x = 0; x < kTileSize; ++x) row[x] = tileColours[at[x]];
          at += kTileSize;
          continue;
        }
        for (; mask != 0; mask &= mask - 1) row[std::countr_zero(mask)] = tileColours[*at++];
      }
    }
  }
}
