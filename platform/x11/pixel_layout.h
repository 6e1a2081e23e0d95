// How a TrueColor visual lays out a pixel in memory, and turning the drawing
// surface's pixels (0x00RRGGBB, 8 bits a channel) into that layout. Depths 15
// and 16 keep each channel's top bits; depth 30 (10 bits a channel) repeats a
// channel's bits into its low ones, so that 0xFF becomes 0x3FF and white
// stays white. Nothing here talks to a server: the layout is read off the
// visual and the pixmap format by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/raster/line_raster.h"

class PixelLayout {
 public:
  // No layout yet: every pixel encodes as 0. For() makes a real one.
  PixelLayout() = default;

  // A layout for a visual of `depth` bits whose channel masks are each one
  // run of 1 to 16 bits, stored in pixels of 16, 24 or 32 bits in the
  // server's byte order; nothing for any other. The depth's bits outside the
  // channels (the alpha of a 32-bit visual) are set: opaque.
  static std::optional<PixelLayout> For(std::uint32_t redMask, std::uint32_t greenMask,
                                        std::uint32_t blueMask, int depth, int bitsPerPixel,
                                        bool mostSignificantFirst);

  int BytesPerPixel() const { return bytesPerPixel_; }
  // The surface's own pixels, in this machine's byte order: frames can be
  // shown from the surface's memory without conversion.
  bool IsSurfaceLayout() const;

  // One surface pixel in this layout, as a number.
  std::uint32_t Encode(std::uint32_t rgb) const {
    return red_[(rgb >> 16) & 0xFF] | green_[(rgb >> 8) & 0xFF] | blue_[rgb & 0xFF] | opaque_;
  }

  // Writes `rect` of a surface whose rows are `sourceWidth` pixels to
  // `target`, where the rectangle's top left pixel goes; its rows are
  // `targetStride` bytes apart.
  void Convert(const std::uint32_t* source, std::int32_t sourceWidth, PixelRect rect,
               std::uint8_t* target, std::int64_t targetStride) const;

 private:
  std::array<std::uint32_t, 256> red_{};
  std::array<std::uint32_t, 256> green_{};
  std::array<std::uint32_t, 256> blue_{};
  std::uint32_t masks_[3] = {};
  std::uint32_t opaque_ = 0;
  int bytesPerPixel_ = 4;
  bool mostSignificantFirst_ = false;
};
