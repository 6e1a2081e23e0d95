// Writing survivor groups into chunks and painting frames from them.
#include "platform/raster/survivor_store.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {

constexpr std::uint8_t kXMajor = 1;
constexpr std::uint8_t kMajorBack = 2;
constexpr std::uint8_t kMinorBack = 4;
constexpr std::size_t kHeaderBytes = 4 + 4 + 1;
// A chunk always has room for the mark that sends reading to the next one.
constexpr std::size_t kMarkBytes = 4;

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
  assert(owner != 0xFFFFFFFFu);
  bytes_.clear();
  PutWord(bytes_, owner);
  PutWord(bytes_, offset);
  bytes_.push_back(direction);
}

void SurvivorGroup::Move(std::uint32_t k, std::uint32_t m) {
  assert(k > 0);
  if (k < 16 && m < 16) {
    bytes_.push_back(static_cast<std::uint8_t>(k << 4 | m));
    return;
  }
  bytes_.push_back(kEscape);
  PutNumber(k);
  PutNumber(m);
}

void SurvivorGroup::PutNumber(std::uint32_t value) {
  while (value >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(value));
}

void SurvivorStore::BeginFrame() {
  if (chunks_.empty()) {
    chunks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes), kChunkBytes});
    chunk_ = 0;
    offset_ = 0;
  }
  learning_ = Frame{true, chunk_, offset_, 0, 0, 0, {}};
}

void SurvivorStore::AddGroup(const SurvivorGroup& group, std::size_t survivors) {
  const std::size_t size = group.Size();
  assert(size > kHeaderBytes);
  if (offset_ + size + kMarkBytes > chunks_[chunk_].size) {
    const std::uint32_t mark = kNextChunk;
    std::memcpy(chunks_[chunk_].bytes.get() + offset_, &mark, sizeof mark);
    learning_.bytes += chunks_[chunk_].size - offset_;
    ++chunk_;
    offset_ = 0;
    const std::size_t needed = std::max(kChunkBytes, size + kMarkBytes);
    if (chunk_ == chunks_.size()) {
      chunks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(needed), needed});
    } else if (chunks_[chunk_].size < needed) {
      chunks_[chunk_] = {std::make_unique_for_overwrite<std::uint8_t[]>(needed), needed};
    }
  }
  std::memcpy(chunks_[chunk_].bytes.get() + offset_, group.Data(), size);
  offset_ += size;
  learning_.bytes += size;
  ++learning_.groups;
  learning_.survivors += survivors;
}

void SurvivorStore::EndFrame(std::size_t frame, const std::vector<TRect>& damage) {
  learning_.damage = damage;
  if (frames_.size() <= frame) frames_.resize(frame + 1, Frame{});
  if (frames_[frame].learned) learnedBytes_ -= frames_[frame].bytes;
  frames_[frame] = learning_;
  writtenBytes_ += learning_.bytes;
  learnedBytes_ += learning_.bytes;
}

void SurvivorStore::KeepFrames(std::size_t frames) {
  for (std::size_t frame = frames; frame < frames_.size(); ++frame) {
    if (frames_[frame].learned) learnedBytes_ -= frames_[frame].bytes;
  }
  if (frames < frames_.size()) frames_.resize(frames);
}

void SurvivorStore::ReplaceFrames(std::size_t first, std::size_t last, std::size_t count) {
  // Frames past the end are not learned: there is nothing to move.
  if (first >= frames_.size()) return;
  last = std::min(last, frames_.size());
  for (std::size_t frame = first; frame < last; ++frame) {
    if (frames_[frame].learned) learnedBytes_ -= frames_[frame].bytes;
  }
  frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(first),
                frames_.begin() + static_cast<std::ptrdiff_t>(last));
  frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(first), count, Frame{});
}

void SurvivorStore::Clear() {
  frames_.clear();
  chunk_ = 0;
  offset_ = 0;
  writtenBytes_ = 0;
  learnedBytes_ = 0;
}

void SurvivorStore::Release() {
  std::vector<Chunk>().swap(chunks_);
  std::vector<Frame>().swap(frames_);
  Clear();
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
  std::size_t chunk = learned.chunk;
  const std::uint8_t* at = chunks_[chunk].bytes.get() + learned.offset;
  for (std::size_t group = 0; group < learned.groups; ++group) {
    std::uint32_t owner = ReadWord(at);
    if (owner == kNextChunk) {
      at = chunks_[++chunk].bytes.get();
      owner = ReadWord(at);
    }
    const std::uint32_t colour = colours[owner];
    std::uint32_t* pixel = pixels + ReadWord(at);
    const std::ptrdiff_t* const move = moves_[*at++].data();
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
