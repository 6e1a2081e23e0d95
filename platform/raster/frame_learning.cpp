// Finding a frame's distinct lines and walking them for their survivors.
#include "platform/raster/frame_learning.h"

#include <algorithm>
#include <cassert>

#include "platform/raster/line_raster.h"

namespace {

std::size_t SlotOf(PackedLine line, std::size_t mask) {
  return static_cast<std::size_t>((line * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

TRect Union(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

void FrameLearner::FindDistinct(const PackedLine* lines, std::size_t count) {
  // At most half full.
  std::size_t slots = 1024;
  while (slots < 2 * count) slots *= 2;
  if (slots_.size() < slots) slots_.resize(slots);
  std::fill_n(slots_.begin(), slots, 0u);
  const std::size_t mask = slots - 1;
  distinct_.clear();
  for (std::size_t i = count; i-- > 0;) {
    const PackedLine line = lines[i];
    std::size_t slot = SlotOf(line, mask);
    for (;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) {
        slots_[slot] = static_cast<std::uint32_t>(i) + 1;
        distinct_.push_back(static_cast<std::uint32_t>(i));
        break;
      }
      if (lines[held - 1] == line) break;
    }
  }
}

void FrameLearner::Learn(const PackedLine* lines, std::size_t count, const std::uint32_t* pixels,
                         std::int32_t width, std::int32_t height, std::size_t frame,
                         SurvivorStore& store) {
  assert(count < 0xFFFFFFFFu);
  FindDistinct(lines, count);
  const TRect clip{0, 0, width, height};
  TRect damage;
  store.BeginFrame();
  for (const std::uint32_t owner : distinct_) {
    const LineSpan span = ClipLine(PackedFrom(lines[owner]), PackedTo(lines[owner]), clip);
    if (span.count == 0) continue;
    damage = Union(damage, {std::min(span.first.x, span.last.x), std::min(span.first.y, span.last.y),
                            std::max(span.first.x, span.last.x) + 1,
                            std::max(span.first.y, span.last.y) + 1});
    // The walk of TraceSpan, counting the steps along each axis.
    const std::ptrdiff_t major = span.majorSign * (span.xMajor ? 1 : std::ptrdiff_t{width});
    const std::ptrdiff_t minor = span.minorSign * (span.xMajor ? std::ptrdiff_t{width} : 1);
    std::ptrdiff_t index = span.first.x + std::ptrdiff_t{span.first.y} * width;
    std::int64_t error = span.error;
    std::uint32_t minorSteps = 0;
    std::uint32_t lastStep = 0;
    std::uint32_t lastMinor = 0;
    std::size_t survivors = 0;
    for (std::uint32_t step = 0;; ++step) {
      if (pixels[index] == owner) {
        if (survivors == 0) {
          group_.Start(owner, static_cast<std::uint32_t>(index), WalkDirection(span));
        } else {
          group_.Move(step - lastStep, minorSteps - lastMinor);
        }
        lastStep = step;
        lastMinor = minorSteps;
        ++survivors;
      }
      if (step + 1 == span.count) break;
      index += major;
      error -= span.errorStep;
      if (error < 0) {
        error += span.errorReset;
        index += minor;
        ++minorSteps;
      }
    }
    if (survivors > 0) {
      group_.End();
      store.AddGroup(group_, survivors);
    }
  }
  store.EndFrame(frame, damage);
}
