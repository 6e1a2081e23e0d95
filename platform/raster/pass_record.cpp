// Packing lines and keeping the record of a pass.
#include "platform/raster/pass_record.h"

#include <cassert>
#include <limits>

namespace {

bool Fits16(std::int32_t value) {
  return value >= std::numeric_limits<std::int16_t>::min() &&
         value <= std::numeric_limits<std::int16_t>::max();
}

std::uint64_t Bits16(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
}

std::int32_t Field(PackedLine line, unsigned shift) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(line >> shift));
}

}  // namespace

std::optional<PackedLine> PackLine(PixelPoint from, PixelPoint to) {
  if (!(Fits16(from.x) && Fits16(from.y) && Fits16(to.x) && Fits16(to.y))) return std::nullopt;
  return Bits16(from.x) | Bits16(from.y) << 16 | Bits16(to.x) << 32 | Bits16(to.y) << 48;
}

PixelPoint PackedFrom(PackedLine line) { return {Field(line, 0), Field(line, 16)}; }
PixelPoint PackedTo(PackedLine line) { return {Field(line, 32), Field(line, 48)}; }

void PassRecord::Start(PixelSize size) {
  // Reserved whole once: untouched pages cost nothing, and a record that
  // never reallocates never holds two copies of itself.
  if (lines_.capacity() < kMostLines) lines_.reserve(kMostLines);
  lines_.clear();
  cuts_.clear();
  size_ = size;
}

bool PassRecord::Add(PackedLine line) {
  if (lines_.size() == kMostLines) return false;
  lines_.push_back(line);
  return true;
}

void PassRecord::KeepLines(std::size_t lines) {
  assert(cuts_.empty() || cuts_.back() <= lines);
  if (lines < lines_.size()) lines_.resize(lines);
}

void PassRecord::Clear() {
  lines_.clear();
  cuts_.clear();
  size_ = {};
}
