// Packing lines and keeping the record of a pass.
#include "platform/raster/pass_record.h"

#include <cassert>

namespace {

std::int32_t Field(PackedLine line, unsigned shift) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(line >> shift));
}

}  // namespace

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
