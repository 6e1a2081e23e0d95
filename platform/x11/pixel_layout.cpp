// Channel tables and the row conversion.
#include "platform/x11/pixel_layout.h"

#include <bit>
#include <cstring>

namespace {

// Turns a visual's channel masks, depth and byte order into three 256-entry tables, then uses them
// to rewrite surface pixels for that visual. ChannelOf() reduces a mask to a shift and a width,
// and Fill() stores each 8-bit value already widened and shifted, so that Encode() has only to
// look up and combine. For() does all the checking, which lets Convert() run without any.
struct Channel {
  int shift = 0;
  int bits = 0;
};

// Zero is turned away first because its shift would be 32, which is undefined on a 32-bit value.
// 0xF800 gives shift 11 and 5 bits; 0x0F0F is refused, as its lowest run is 0xF but the whole is
// not.
std::optional<Channel> ChannelOf(std::uint32_t mask) {
  if (mask == 0) return std::nullopt;
  const int shift = std::countr_zero(mask);
  const int bits = std::countr_one(mask >> shift);
  // One run of ones, and no more than 16 of them.
  if (bits > 16 || (mask >> shift) != (std::uint32_t{1} << bits) - 1) return std::nullopt;
  return Channel{shift, bits};
}

// An 8-bit value in `bits` bits: its top bits where there are fewer, its
// bits repeated from the top where there are more (0xFF stays all ones).
std::uint32_t Widen(std::uint32_t value, int bits) {
  if (bits <= 8) return value >> (8 - bits);
  std::uint32_t result = 0;
  // Fills from the top bit down, starting the value over after 8 bits: 0x80 in 10 bits becomes
  // 0x202.
  for (int i = 0; i < bits; ++i) {
    const std::uint32_t bit = (value >> (7 - i % 8)) & 1u;
    result |= bit << (bits - 1 - i);
  }
  return result;
}

void Fill(std::array<std::uint32_t, 256>& table, Channel channel) {
  for (std::uint32_t value = 0; value < 256; ++value)
    table[value] = Widen(value, channel.bits) << channel.shift;
}

}  // namespace

std::optional<PixelLayout> PixelLayout::For(std::uint32_t redMask, std::uint32_t greenMask,
                                            std::uint32_t blueMask, int depth, int bitsPerPixel,
                                            bool mostSignificantFirst) {
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;
  if (depth < 1 || depth > bitsPerPixel) return std::nullopt;
  const auto red = ChannelOf(redMask);
  const auto green = ChannelOf(greenMask);
  const auto blue = ChannelOf(blueMask);
  if (!red || !green || !blue) return std::nullopt;
  if ((redMask & greenMask) != 0 || (redMask & blueMask) != 0 || (greenMask & blueMask) != 0)
    return std::nullopt;
  const std::uint64_t all = std::uint64_t{redMask} | greenMask | blueMask;
  // 64 bits wide, since a depth of 32 would shift a 32-bit one out of range.
  const std::uint64_t depthBits = (std::uint64_t{1} << depth) - 1;
  if ((all & ~depthBits) != 0) return std::nullopt;
  PixelLayout layout;
  Fill(layout.red_, *red);
  Fill(layout.green_, *green);
  Fill(layout.blue_, *blue);
  layout.masks_[0] = redMask;
  layout.masks_[1] = greenMask;
  layout.masks_[2] = blueMask;
  // Depth 32 with 24 bits of channels gives 0xFF000000 here, depth 24 gives 0.
  layout.opaque_ = static_cast<std::uint32_t>(depthBits & ~all);
  layout.bytesPerPixel_ = bitsPerPixel / 8;
  layout.mostSignificantFirst_ = mostSignificantFirst;
  return layout;
}

bool PixelLayout::IsSurfaceLayout() const {
  const bool nativeOrder = mostSignificantFirst_ == (std::endian::native == std::endian::big);
  return bytesPerPixel_ == 4 && nativeOrder && opaque_ == 0 && masks_[0] == 0xFF0000 &&
         masks_[1] == 0xFF00 && masks_[2] == 0xFF;
}

void PixelLayout::Convert(const std::uint32_t* source, std::int32_t sourceWidth, PixelRect rect,
                          std::uint8_t* target, std::int64_t targetStride) const {
  const int bytes = bytesPerPixel_;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    // The source is indexed from the surface's origin, the target from the rectangle's.
    const std::uint32_t* in = source + static_cast<std::int64_t>(y) * sourceWidth + rect.left;
    std::uint8_t* out = target + (y - rect.top) * targetStride;
    for (std::int32_t x = rect.left; x < rect.right; ++x, out += bytes) {
      const std::uint32_t pixel = Encode(*in++);
      // Written byte by byte, so neither the target's alignment nor this machine's byte order
      // matters: 0x112233 in 3 bytes goes out as 11 22 33, or as 33 22 11.
      if (mostSignificantFirst_) {
        for (int i = 0; i < bytes; ++i)
          out[i] = static_cast<std::uint8_t>(pixel >> (8 * (bytes - 1 - i)));
      } else {
        for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(pixel >> (8 * i));
      }
    }
  }
}
