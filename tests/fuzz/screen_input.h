// How the on-screen fuzzer (screen_fuzzer.cpp) turns its input bytes into a
// window's life: a client size, the lines of a frame, a pass of lines, and
// what changes from pass to pass and within one. Passes mostly repeat the
// last one, as the figure's do, so that the replay follows, learns and
// paints from what it learned; each change is one the replay must notice: a
// line moved, a colour changed, a line more or less, a cut moved (frames of
// another length, or a read of the pixels in the middle of a frame), a
// resize between passes or in the middle of one, frames that run late.
//
// Lines mostly lie on or near the surface, and a few bytes can ask for
// hundreds of them: a fan of lines through one point (many owners in one
// tile), rows that cover whole tiles, lines scattered at random, one line
// drawn again and again. Some reach past 16 bits, which the pass record
// cannot hold. Colours are RGB pen values (bit 24 clear, the bits above it
// anything), which the fuzzer turns into pixels by its own reading.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/raster_types.h"

namespace screen_input {

using Duration = std::chrono::nanoseconds;

struct Line {
  PixelPoint from;
  PixelPoint to;
  PenValue colour = 0;
  friend bool operator==(const Line&, const Line&) = default;
};

// The most lines a pass may have, and passes an input may have: enough for
// frames of a few dozen lines each, few enough that an input runs in a few
// milliseconds under ASan.
inline constexpr std::size_t kMostLines = 1200;
inline constexpr int kMostPasses = 7;

// A client size. Mostly small, since every frame shown is compared whole;
// some wider than a tile row, some taller than several bands of damage,
// thin ones now and then.
inline PixelSize PickSize(FuzzedDataProvider& in) {
  const auto kind = in.ConsumeIntegral<std::uint8_t>();
  const auto side = [&](std::int32_t largest) {
    return in.ConsumeIntegralInRange<std::int32_t>(1, largest);
  };
  if (kind < 160) return {side(48), side(48)};
  if (kind < 232) return {side(160), side(160)};
  if (kind < 244) return {side(900), side(6)};
  return {side(6), side(900)};
}

// Lines in a frame: mostly a handful, so that a pass has many frames.
inline std::uint32_t PickFrameLines(FuzzedDataProvider& in) {
  const auto kind = in.ConsumeIntegral<std::uint8_t>();
  if (kind < 192) return in.ConsumeIntegralInRange<std::uint32_t>(1, 24);
  return in.ConsumeIntegralInRange<std::uint32_t>(25, 600);
}

// RGB: bit 24 clear; the bits above it carry nothing.
inline PenValue PickColour(FuzzedDataProvider& in) {
  return static_cast<PenValue>(in.ConsumeIntegral<std::uint32_t>() & ~0x01000000u);
}

inline std::int32_t PickCoordinate(FuzzedDataProvider& in, std::int32_t extent) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
    case 1:
    case 2:
      return in.ConsumeIntegralInRange<std::int32_t>(-2, extent + 1);
    case 3: {
      const std::int32_t edges[] = {-1, 0, 15, 16, 31, 32, extent / 2, extent - 1, extent};
      return in.PickValueInArray(edges);
    }
    case 4:
    case 5:
      return in.ConsumeIntegralInRange<std::int32_t>(-2 * extent - 16, 3 * extent + 16);
    case 6: {
      // Either side of what 16 bits hold.
      const std::int32_t edges[] = {-32769, -32768, 32767, 32768, -70000, 70000};
      return in.PickValueInArray(edges);
    }
    default:
      return in.ConsumeIntegral<std::int32_t>();
  }
}

inline Line PickLine(FuzzedDataProvider& in, PixelSize size) {
  Line line;
  line.from = {PickCoordinate(in, size.width), PickCoordinate(in, size.height)};
  line.to = {PickCoordinate(in, size.width), PickCoordinate(in, size.height)};
  line.colour = PickColour(in);
  return line;
}

// A small generator (SplitMix64) for lines asked for in bulk.
class Stream {
 public:
  explicit Stream(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // In [low, high].
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    const auto span = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
    return static_cast<std::int32_t>(low + static_cast<std::int64_t>(Next() % span));
  }
  PenValue Colour() {
    return static_cast<PenValue>(static_cast<std::uint32_t>(Next()) & ~0x01000000u);
  }

 private:
  std::uint64_t state_;
};

// Appends a group of lines to `lines`, up to kMostLines in all.
inline void AddLines(FuzzedDataProvider& in, PixelSize size, std::vector<Line>& lines) {
  const auto room = static_cast<int>(kMostLines - std::min(kMostLines, lines.size()));
  if (room == 0) return;
  const auto add = [&](const Line& line) {
    if (lines.size() < kMostLines) lines.push_back(line);
  };
  const std::int32_t w = size.width;
  const std::int32_t h = size.height;
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: {  // a fan through one point: every line owns pixels of its tile
      const std::int32_t cx = in.ConsumeIntegralInRange<std::int32_t>(-1, w);
      const std::int32_t cy = in.ConsumeIntegralInRange<std::int32_t>(-1, h);
      const std::int32_t reach = in.ConsumeIntegralInRange<std::int32_t>(1, 40);
      const int count = in.ConsumeIntegralInRange<int>(2, std::min(room, 320));
      Stream stream(in.ConsumeIntegral<std::uint64_t>());
      for (int i = 0; i < count; ++i) {
        const std::int32_t dx = stream.Between(-reach, reach);
        const std::int32_t dy = stream.Between(-reach, reach);
        add({{cx - dx, cy - dy}, {cx + dx, cy + dy}, stream.Colour()});
      }
      return;
    }
    case 1: {  // rows one under another: whole tiles covered
      const std::int32_t x0 = in.ConsumeIntegralInRange<std::int32_t>(-4, w);
      const std::int32_t x1 = in.ConsumeIntegralInRange<std::int32_t>(-4, w + 4);
      const std::int32_t y0 = in.ConsumeIntegralInRange<std::int32_t>(-2, h);
      const int count = in.ConsumeIntegralInRange<int>(1, std::min(room, 80));
      const PenValue colour = PickColour(in);
      const bool oneColour = in.ConsumeBool();
      Stream stream(static_cast<std::uint64_t>(colour));
      for (int i = 0; i < count; ++i)
        add({{x0, y0 + i}, {x1, y0 + i}, oneColour ? colour : stream.Colour()});
      return;
    }
    case 2: {  // scattered over the surface and a little past it
      const int count = in.ConsumeIntegralInRange<int>(1, std::min(room, 240));
      Stream stream(in.ConsumeIntegral<std::uint64_t>());
      for (int i = 0; i < count; ++i) {
        add({{stream.Between(-3, w + 2), stream.Between(-3, h + 2)},
             {stream.Between(-3, w + 2), stream.Between(-3, h + 2)},
             stream.Colour()});
      }
      return;
    }
    case 3: {  // one line again and again, in one colour or several
      const Line line = PickLine(in, size);
      const int count = in.ConsumeIntegralInRange<int>(2, std::min(room + 1, 40));
      const bool recolour = in.ConsumeBool();
      Stream stream(static_cast<std::uint64_t>(line.colour));
      for (int i = 0; i < count; ++i)
        add({line.from, line.to, recolour ? stream.Colour() : line.colour});
      return;
    }
    default:
      add(PickLine(in, size));
      return;
  }
}

// What happens in a pass at a line, before that line is drawn.
struct PassEvent {
  enum class Kind {
    kStall,   // the machine stops for a while: frames come late
    kResize,  // the window takes a new size (its framebuffer with it)
    kRead,    // the pixels are read: the frame is cut there
  };
  std::size_t line = 0;
  Kind kind = Kind::kStall;
  Duration stall{};
  PixelSize size;
};

// What happens between passes.
struct Interlude {
  enum class Kind {
    kResize,             // a new client size
    kErase,              // the whole window black (an exposure after a restore)
    kNewFramebuffer,     // the framebuffer is made anew (the display asked)
    kLeaveFramebuffer,   // the surface draws in its own storage, copied out
    kEnterFramebuffer,   // and back in the framebuffer
    kPresentAll,         // the whole window shown again
    kLinesOutsideAPass,  // lines drawn outside a handler: frames shown at once
  };
  Kind kind = Kind::kPresentAll;
  PixelSize size;
  std::size_t lines = 0;  // of the pass's lines, for kLinesOutsideAPass
};

inline PassEvent PickPassEvent(FuzzedDataProvider& in, std::size_t lines, PixelSize size) {
  PassEvent event;
  event.line = in.ConsumeIntegralInRange<std::size_t>(0, lines);
  const int kind = in.ConsumeIntegralInRange<int>(0, 5);
  if (kind <= 2) {
    event.kind = PassEvent::Kind::kStall;
    event.stall = std::chrono::microseconds(in.ConsumeIntegralInRange<int>(1, 120));
  } else if (kind == 3) {
    event.kind = PassEvent::Kind::kResize;
    event.size = in.ConsumeBool() ? size : PickSize(in);
  } else {
    event.kind = PassEvent::Kind::kRead;
  }
  return event;
}

inline Interlude PickInterlude(FuzzedDataProvider& in, PixelSize size) {
  Interlude interlude;
  interlude.kind = static_cast<Interlude::Kind>(in.ConsumeIntegralInRange<int>(0, 6));
  if (interlude.kind == Interlude::Kind::kResize) {
    interlude.size = PickSize(in);
    if (in.ConsumeBool()) interlude.size.width = size.width;
  }
  interlude.lines = in.ConsumeIntegralInRange<std::size_t>(1, 40);
  return interlude;
}

// A change to the pass's lines that the next passes keep; true when the
// lines changed.
inline bool EditLines(FuzzedDataProvider& in, PixelSize size, std::vector<Line>& lines) {
  const std::size_t count = lines.size();
  const int kind = in.ConsumeIntegralInRange<int>(0, 6);
  const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, count);
  if (kind == 0 || kind == 1 || count == 0) {  // a line more, or a group
    std::vector<Line> added;
    if (kind == 0) {
      added.push_back(PickLine(in, size));
    } else {
      AddLines(in, size, added);
    }
    const std::size_t room = kMostLines - std::min(kMostLines, count);
    if (added.size() > room) added.resize(room);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, count)), added.begin(),
                 added.end());
    return !added.empty();
  }
  const std::size_t index = std::min(at, count - 1);
  Line& line = lines[index];
  const Line before = line;
  switch (kind) {
    case 2:  // a line less
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
      return true;
    case 3: {  // an end moved a little
      PixelPoint& end = in.ConsumeBool() ? line.from : line.to;
      const auto nudge = [&](std::int32_t v) {
        const std::int64_t moved = std::int64_t{v} + in.ConsumeIntegralInRange<std::int32_t>(-2, 2);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, INT32_MIN, INT32_MAX));
      };
      end.x = nudge(end.x);
      end.y = nudge(end.y);
      break;
    }
    case 4: {  // a line somewhere else
      const PenValue colour = line.colour;
      line = PickLine(in, size);
      line.colour = colour;
      break;
    }
    case 5:  // a colour changed
      line.colour = PickColour(in);
      break;
    default: {  // every colour changed, as the figure's pen climbs
      const auto step = in.ConsumeIntegral<std::uint32_t>();
      for (Line& each : lines)
        each.colour =
            static_cast<PenValue>((static_cast<std::uint32_t>(each.colour) + step) & ~0x01000000u);
      return step != 0;
    }
  }
  return !(line == before);
}

}  // namespace screen_input
