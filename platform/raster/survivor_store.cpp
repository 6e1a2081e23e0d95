// Writing survivor groups into frame buffers and painting frames from them.
#include "platform/raster/survivor_store.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr std::uint8_t kXMajor = 1;
constexpr std::uint8_t kMajorBack = 2;
constexpr std::uint8_t kMinorBack = 4;
constexpr std::uint8_t kDirectionBits = 7;
// A group's header in the store: the direction byte, then the owner as a
// signed byte, its step from the group before's owner, and the offset in 3
// bytes; or, with this bit in the direction byte, the owner and the offset
// in 4 bytes each.
constexpr std::uint8_t kLongHeader = 8;
constexpr std::uint32_t kMostShortOffset = 0xFFFFFF;
// The longest header: the direction byte, owner and offset.
constexpr std::size_t kMostHeaderBytes = 1 + 4 + 4;
// A frame's buffer grows by a quarter and this much: a few copies while it
// is first learned, and little room left unused.
constexpr std::size_t kGrowthBytes = std::size_t{64} << 10;

std::uint32_t ReadWord(const std::uint8_t*& at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  at += sizeof word;
  return word;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  std::uint8_t raw[sizeof word];
  std::memcpy(raw, &word, sizeof word);
  for (const std::uint8_t byte : raw) bytes.push_back(byte);
}

std::uint32_t ReadNumber(const std::uint8_t*& at) {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= std::uint32_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80u) == 0) return value;
  }
}

}  // namespace

std::uint8_t WalkDirection(const LineSpan& span) {
  return static_cast<std::uint8_t>((span.xMajor ? kXMajor : 0) |
                                   (span.majorSign < 0 ? kMajorBack : 0) |
                                   (span.minorSign < 0 ? kMinorBack : 0));
}

void SurvivorGroup::Start(std::uint32_t owner, std::uint32_t offset, std::uint8_t direction) {
  owner_ = owner;
  offset_ = offset;
  direction_ = direction;
  moves_.clear();
}

void SurvivorGroup::Move(std::uint32_t k, std::uint32_t m) {
  assert(k > 0);
  if (k < 16 && m < 16) {
    moves_.push_back(static_cast<std::uint8_t>(k << 4 | m));
    return;
  }
  moves_.push_back(kEscape);
  PutNumber(k);
  PutNumber(m);
}

void SurvivorGroup::PutNumber(std::uint32_t value) {
  while (value >= 0x80) {
    moves_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  moves_.push_back(static_cast<std::uint8_t>(value));
}

void SurvivorStore::BeginFrame() {
  learning_.learned = true;
  learning_.groups = 0;
  learning_.survivors = 0;
  lastOwner_ = 0;
  learning_.bytes.clear();
  learning_.damage.clear();
}

void SurvivorStore::AddGroup(const SurvivorGroup& group, std::size_t survivors) {
  const std::vector<std::uint8_t>& moves = group.Moves();
  assert(!moves.empty() && moves.back() == SurvivorGroup::kEnd);
  std::vector<std::uint8_t>& bytes = learning_.bytes;
  const std::size_t size = kMostHeaderBytes + moves.size();
  if (bytes.size() + size > bytes.capacity()) {
    bytes.reserve(
        std::max(bytes.size() + size, bytes.capacity() + bytes.capacity() / 4 + kGrowthBytes));
  }
  const std::uint32_t owner = group.Owner();
  const std::uint32_t offset = group.Offset();
  const std::int64_t ownerStep = std::int64_t{owner} - std::int64_t{lastOwner_};
  if (ownerStep >= std::numeric_limits<std::int8_t>::min() &&
      ownerStep <= std::numeric_limits<std::int8_t>::max() && offset <= kMostShortOffset) {
    const std::uint8_t header[] = {
        group.Direction(), static_cast<std::uint8_t>(static_cast<std::int8_t>(ownerStep)),
        static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
        static_cast<std::uint8_t>(offset >> 16)};
    bytes.insert(bytes.end(), std::begin(header), std::end(header));
  } else {
    bytes.push_back(group.Direction() | kLongHeader);
    PutWord(bytes, owner);
    PutWord(bytes, offset);
  }
  lastOwner_ = owner;
  bytes.insert(bytes.end(), moves.begin(), moves.end());
  ++learning_.groups;
  learning_.survivors += survivors;
}

void SurvivorStore::EndFrame(std::size_t frame, const std::vector<TRect>& damage) {
  learning_.damage.assign(damage.begin(), damage.end());
  if (frames_.size() <= frame) frames_.resize(frame + 1);
  std::swap(frames_[frame], learning_);
  learning_.learned = false;
}

void SurvivorStore::KeepFrames(std::size_t frames) {
  if (frames < frames_.size()) frames_.resize(frames);
}

void SurvivorStore::ReplaceFrames(std::size_t first, std::size_t last, std::size_t count) {
  // Frames past the end are not learned: there is nothing to move.
  if (first >= frames_.size()) return;
  last = std::min(last, frames_.size());
  frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(first),
                frames_.begin() + static_cast<std::ptrdiff_t>(last));
  frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(first), count, Frame{});
}

void SurvivorStore::Clear() { std::vector<Frame>().swap(frames_); }

void SurvivorStore::Release() {
  Clear();
  learning_ = Frame{};
}

std::size_t SurvivorStore::HeldBytes() const {
  std::size_t held = 0;
  for (const Frame& frame : frames_) held += frame.bytes.capacity();
  return held;
}

void SurvivorStore::Paint(std::size_t frame, const std::uint32_t* colours,
                          std::uint32_t* pixels, std::int32_t width) const {
  const Frame& learned = frames_[frame];
  assert(learned.learned);
  // The pixel offset of each one-byte move in each direction; the two
  // bytes that are no move (end and escape) are told apart before use.
  if (width != moveWidth_) {
    moveWidth_ = width;
    for (std::uint8_t d = 0; d < 8; ++d) {
      const std::ptrdiff_t along = (d & kXMajor) != 0 ? 1 : width;
      const std::ptrdiff_t across = (d & kXMajor) != 0 ? width : 1;
      const std::ptrdiff_t major = (d & kMajorBack) != 0 ? -along : along;
      const std::ptrdiff_t minor = (d & kMinorBack) != 0 ? -across : across;
      for (std::size_t move = 0; move < 256; ++move) {
        moves_[d][move] = static_cast<std::ptrdiff_t>(move >> 4) * major +
                          static_cast<std::ptrdiff_t>(move & 0xF) * minor;
      }
    }
  }
  const std::uint8_t* at = learned.bytes.data();
  std::uint32_t owner = 0;
  for (std::size_t group = 0; group < learned.groups; ++group) {
    const std::uint8_t head = *at++;
    const std::ptrdiff_t* const move = moves_[head & kDirectionBits].data();
    std::uint32_t offset;
    if ((head & kLongHeader) == 0) {
      owner += static_cast<std::uint32_t>(static_cast<std::int8_t>(at[0]));
      offset = std::uint32_t{at[1]} | std::uint32_t{at[2]} << 8 | std::uint32_t{at[3]} << 16;
      at += 4;
    } else {
      owner = ReadWord(at);
      offset = ReadWord(at);
    }
    const std::uint32_t colour = colours[owner];
    std::uint32_t* pixel = pixels + offset;
    *pixel = colour;
    for (;;) {
      const std::uint8_t byte = *at++;
      if (byte <= SurvivorGroup::kEscape) {
        if (byte == SurvivorGroup::kEnd) break;
        const std::uint32_t k = ReadNumber(at);
        const std::uint32_t m = ReadNumber(at);
        // Entries 0x10 and 0x01 are one major step and one minor step.
        pixel += static_cast<std::ptrdiff_t>(k) * move[0x10] +
                 static_cast<std::ptrdiff_t>(m) * move[0x01];
      } else {
        pixel += move[byte];
      }
      *pixel = colour;
    }
  }
}
