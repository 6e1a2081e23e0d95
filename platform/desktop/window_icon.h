// A window's icon as the desktop window systems take it: rows of 0xAARRGGBB
// pixels, made from the program's icon at build time.
#pragma once

#include <cstdint>
#include <span>

struct WindowIcon {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // width x height pixels, row by row; empty for no icon.
  std::span<const std::uint32_t> argb;
};
