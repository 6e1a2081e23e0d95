// The drawing surface under libFuzzer, off screen as the renderer uses it
// (the window's way is screen_fuzzer.cpp's): a surface of some size takes a
// handful of lines with end points anywhere in int32, interleaved now and
// then with reads, damage queries and resizes; each time the pixels are read
// they must equal a picture drawn by the fuzzer's own rule
// (reference_picture.h), lines painted in order so that later ones cover
// earlier ones. The damage box must be exactly the box of the pixels painted
// since it was last taken. Any difference traps; ASan sees any write outside
// the pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "platform/raster/drawing_surface.h"
#include "reference_picture.h"

namespace {

constexpr int kMaxOperations = 24;

[[noreturn]] void Fail(const char* what, std::int32_t x, std::int32_t y, std::uint32_t got,
                       std::uint32_t expected) {
  std::fprintf(stderr, "surface_fuzzer: %s at (%d, %d): got 0x%08x, expected 0x%08x\n", what, x, y,
               got, expected);
  __builtin_trap();
}

// Compares pixels [begin, end) of the row-major buffers.
void CheckPixels(DrawingSurface& surface, const ReferencePicture& expected, std::size_t begin,
                 std::size_t end) {
  if (surface.Width() != expected.Width() || surface.Height() != expected.Height()) {
    std::fprintf(stderr, "surface_fuzzer: size %dx%d, expected %dx%d\n", surface.Width(),
                 surface.Height(), expected.Width(), expected.Height());
    __builtin_trap();
  }
  const std::uint32_t* pixels = surface.Pixels();
  const std::uint32_t* want = expected.Pixels();
  if (std::equal(want + begin, want + end, pixels + begin)) return;
  const auto at = static_cast<std::size_t>(
      std::mismatch(want + begin, want + end, pixels + begin).first - want);
  const auto width = static_cast<std::size_t>(expected.Width());
  Fail("pixel", static_cast<std::int32_t>(at % width), static_cast<std::int32_t>(at / width),
       pixels[at], want[at]);
}

void CheckAllPixels(DrawingSurface& surface, const ReferencePicture& expected) {
  CheckPixels(surface, expected, 0, expected.Area());
}

// A read between lines. It must flush whatever the surface holds back, and
// every line after it must still land; on a large surface a band of rows is
// compared, since the final comparison still sees the rest.
void CheckPixelsMidway(DrawingSurface& surface, const ReferencePicture& expected,
                       FuzzedDataProvider& in) {
  constexpr std::size_t kBand = std::size_t{1} << 18;
  const std::size_t area = expected.Area();
  if (area <= kBand) return CheckAllPixels(surface, expected);
  const auto width = static_cast<std::size_t>(expected.Width());
  const std::size_t rows = kBand / width + 1;
  const std::size_t top = in.ConsumeIntegralInRange<std::size_t>(0, area / width - 1);
  CheckPixels(surface, expected, top * width, std::min(area, (top + rows) * width));
}

// Single-pixel reads, including just outside each edge, where they read black.
void CheckProbes(DrawingSurface& surface, const ReferencePicture& expected,
                 FuzzedDataProvider& in) {
  const std::int32_t w = expected.Width();
  const std::int32_t h = expected.Height();
  for (int probe = 0; probe < 4; ++probe) {
    const std::int32_t x = in.ConsumeIntegralInRange<std::int32_t>(-1, w);
    const std::int32_t y = in.ConsumeIntegralInRange<std::int32_t>(-1, h);
    const bool inside = x >= 0 && x < w && y >= 0 && y < h;
    const std::uint32_t want = inside ? expected.At(x, y) : 0;
    const std::uint32_t got = surface.Pixel(x, y);
    if (got != want) Fail("probe", x, y, got, want);
  }
}

void CheckDamage(DrawingSurface& surface, ReferencePicture& expected) {
  const PixelRect got = surface.TakeDamage();
  const PixelRect want = expected.TakePainted();
  const bool same = want.Empty() ? got.Empty() : got == want;
  if (!same) {
    std::fprintf(stderr, "surface_fuzzer: damage [%d,%d)x[%d,%d), expected [%d,%d)x[%d,%d)\n",
                 got.left, got.right, got.top, got.bottom, want.left, want.right, want.top,
                 want.bottom);
    __builtin_trap();
  }
}

}  // namespace

// The surface's pixels shrink and grow from input to input within the same
// storage, and the vector annotations clear the shadow of what they give
// back. By default ASan clears a large shadow region by mapping it anew,
// which costs a page fault per 32 KB of pixels at the next touch; a memset
// is far cheaper here and checks the same.
extern "C" const char* __asan_default_options() { return "clear_shadow_mmap_threshold=1073741824"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One surface serves every input: a resized surface is as a new one of that
  // size (its own contract), and making one costs its held-line tables, about
  // 10 MB, which under ASan take far longer to map and clear than an input
  // takes to run. The harness annotates vectors (_GLIBCXX_SANITIZE_VECTOR),
  // so storage kept from a larger input is out of bounds as a new surface's
  // would be.
  static DrawingSurface surface(0, 0);
  static ReferencePicture expected(PixelSize{});
  FuzzedDataProvider in(data, size);
  const PixelSize start = fuzz_input::PickSize(in, 1);
  surface.Resize(start.width, start.height);
  expected.Resize(start);

  for (int op = 0; op < kMaxOperations && in.remaining_bytes() > 0; ++op) {
    const PixelSize current{expected.Width(), expected.Height()};
    const auto kind = in.ConsumeIntegralInRange<int>(0, 31);
    if (kind == 0) {
      CheckPixelsMidway(surface, expected, in);
    } else if (kind == 1) {
      CheckProbes(surface, expected, in);
    } else if (kind == 2) {
      CheckDamage(surface, expected);
    } else if (kind == 3) {
      const PixelSize next = fuzz_input::PickSize(in, 0);
      surface.Resize(next.width, next.height);
      expected.Resize(next);
    } else {
      const fuzz_input::Line line =
          kind < 10 ? fuzz_input::PickLineThrough(in, current) : fuzz_input::PickLine(in, current);
      const PenValue colour = fuzz_input::PickColour(in);
      surface.DrawLine(line.from, line.to, colour);
      expected.Draw(line.from, line.to, PixelForColour(colour));
    }
  }
  surface.Flush();
  CheckAllPixels(surface, expected);
  CheckDamage(surface, expected);
  return 0;
}
