// Reading an XPM3 image held as C strings (the program's icon) into 32-bit
// pixels. Only what icons use is understood: the "c" (colour) key with
// #RGB/#RRGGBB values, None, and the few colour names below.
#pragma once

#include <cstdint>
#include <vector>

struct XpmImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Row-major 0xAARRGGBB; None is fully transparent (0).
  std::vector<std::uint32_t> pixels;
};

// The image; an image it cannot read throws std::runtime_error, one line
// saying what is wrong with it. `lines` must hold at least as many strings as
// its header promises; a missing one must be absent from the header, not a
// null pointer beyond the array.
XpmImage ParseXpm(const char* const* lines);
