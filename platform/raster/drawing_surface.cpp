// The in-memory drawing surface: pixel storage, the damage box, the mapping
// from pen values to pixels, and which lines go to the batch. Lines are
// clipped and their damage taken as they arrive; their pixels are painted
// when the batch is drawn, which happens when it is full or when anything
// reads the pixels.
#include "platform/raster/drawing_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

// The default system palette: the 16 standard colours, with four extra tints
// (entries 8 to 11) after the light grey.
constexpr std::array<std::uint32_t, 20> kSystemPalette = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192),
    Rgb(192, 220, 192), Rgb(166, 202, 240), Rgb(255, 251, 240), Rgb(160, 160, 164),
    Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255),
};

constexpr std::uint32_t kPaletteFlag = 0x01000000u;

std::int32_t NonNegative(std::int32_t extent) { return std::max(extent, std::int32_t{0}); }

std::size_t Area(std::int32_t width, std::int32_t height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Lines drawn, repeats included, that a batch counts (a whole pass is
// 900,000), and band shares for each line held: a line of the figure
// crosses about eight bands of 32 rows.
constexpr std::size_t kBatchEntries = std::size_t{1} << 24;
constexpr std::size_t kBatchVisitsPerLine = 12;

}  // namespace

std::uint32_t PixelForColour(PenValue colour) {
  const auto bits = static_cast<std::uint32_t>(colour);
  if ((bits & kPaletteFlag) != 0) {
    const std::uint32_t index = bits & 0xFFFFu;
    return index < kSystemPalette.size() ? kSystemPalette[index] : kSystemPalette[0];
  }
  // Bits above 24 carry nothing when the palette bit is clear.
  return Rgb(bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
}

DrawingSurface::DrawingSurface(std::int32_t width, std::int32_t height, std::size_t heldLines,
                               const RasterSwitches& switches)
    : switches_(switches),
      width_(NonNegative(width)),
      height_(NonNegative(height)),
      ownPixels_(Area(width_, height_), 0),
      pixels_(ownPixels_.data()),
      batch_(heldLines, kBatchEntries, heldLines * kBatchVisitsPerLine, switches) {
  batch_.SetSize(width_, height_);
  damage_.SetHeight(height_);
}

void DrawingSurface::Resize(std::int32_t width, std::int32_t height) {
  width_ = NonNegative(width);
  height_ = NonNegative(height);
  ownPixels_.assign(Area(width_, height_), 0);
  pixels_ = ownPixels_.data();
  batch_.SetSize(width_, height_);
  if (replay_) replay_->Forget();
  // Old damage may lie outside the new size, and whoever resized knows the
  // whole surface changed.
  damage_.SetHeight(height_);
  resolvedColour_ = kBlackPen;
  resolvedPixel_ = 0;
}

void DrawingSurface::DrawIn(std::uint32_t* storage) {
  assert(storage != nullptr || Area(width_, height_) == 0);
  Flush();
  if (storage == pixels_) return;
  std::copy_n(pixels_, Area(width_, height_), storage);
  pixels_ = storage;
  // Its own storage would only be a second copy now.
  std::vector<std::uint32_t>().swap(ownPixels_);
}

void DrawingSurface::DrawInOwnStorage() {
  if (pixels_ == ownPixels_.data()) return;
  Flush();
  ownPixels_.assign(pixels_, pixels_ + Area(width_, height_));
  pixels_ = ownPixels_.data();
}

void DrawingSurface::DrawLine(PixelPoint from, PixelPoint to, PenValue colour) {
  // The figure changes colour far less often than it draws lines.
  if (colour != resolvedColour_) {
    resolvedColour_ = colour;
    resolvedPixel_ = PixelForColour(colour);
  }
  if (replay_) {
    OwnPath path(*this);
    if (replay_->Take(from, to, resolvedPixel_, path)) return;
  }
  DrawResolved(from, to, resolvedPixel_);
}

void DrawingSurface::DrawResolved(PixelPoint from, PixelPoint to, std::uint32_t pixel) {
  // The figure draws many lines again soon after, and those need no
  // clipping, nor damage: the held line's pixels are in it already, since
  // taking the damage draws the batch.
  if (batch_.MergeRepeat(from, to, pixel)) return;
  const LineSpan span = ClipLine(from, to, PixelRect{0, 0, width_, height_});
  if (span.count == 0) return;
  AddDamage(span.first, span.last);
  if (switches_.heldLines && batch_.Holds(span)) {
    if (batch_.Add(from, to, span, pixel)) return;
    PaintHeld();
    if (batch_.Add(from, to, span, pixel)) return;
  }
  // Too long for the batch's arithmetic (16,384 pixels and more, counted to
  // the far end point), or rows too long for its bands (or held lines
  // switched off): painted now, after what is held.
  PaintHeld();
  Paint(span, pixel);
}

void DrawingSurface::Paint(const LineSpan& span, std::uint32_t pixel) {
  assert(span.count > 0 && batch_.Empty());
  std::uint32_t* const base = pixels_;
  TraceSpan(span, 0, 1, width_, [base, pixel](std::ptrdiff_t index) { base[index] = pixel; });
}

void DrawingSurface::AddDamage(PixelPoint a, PixelPoint b) {
  // A span is monotone in both axes, so its ends bound it.
  AddDamage(PixelRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                      std::max(a.y, b.y) + 1});
}

void DrawingSurface::AddDamage(const PixelRect& box) { damage_.Add(box); }

void DrawingSurface::Flush() {
  // In a pass, the end of a frame.
  if (replay_) {
    OwnPath path(*this);
    if (replay_->EndFrame(path, pixels_, width_, height_, damage_)) return;
  }
  PaintHeld();
}

void DrawingSurface::PaintHeld() {
  if (!batch_.Empty()) batch_.Draw(pixels_);
}

void DrawingSurface::BeginPass() {
  if (!switches_.replay) return;
  if (!replay_) replay_ = std::make_unique<PassReplay>();
  if (replay_->InPass()) EndPass();
  PaintHeld();
  replay_->BeginPass(PixelSize{width_, height_});
}

void DrawingSurface::EndPass() {
  if (!replay_) return;
  OwnPath path(*this);
  replay_->EndPass(path);
}

std::uint32_t DrawingSurface::Pixel(std::int32_t x, std::int32_t y) {
  Flush();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

const std::uint32_t* DrawingSurface::Pixels() {
  Flush();
  return pixels_;
}

PixelRect DrawingSurface::TakeDamage() {
  Flush();
  return damage_.TakeBox();
}

void DrawingSurface::TakeDamageRects(std::vector<PixelRect>& rects) {
  Flush();
  damage_.Take(rects);
}
