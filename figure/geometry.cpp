// Polar geometry about the window centre.
//
//   theta = 2pi * angle / 360          radians, extended precision, product first
//   dx = round(radius * cos theta)     the offsets are rounded, ties to even,
//   dy = round(radius * sin theta)     before the centre is added
//   (x, y) = (Width div 2 + dx, Height div 2 + dy)
//
// Radii here are at most 450, so the offsets are small; the centre is at
// most 2^30, so the sums stay inside 32 bits.
#include "figure/geometry.h"

#include <cstdint>

#include "app/Unit1.h"
#include "figure/polar_offsets.h"

namespace {

void LineToOffset(const figure::Offset& offset) {
  const std::int32_t x = Form1->Width() / 2 + offset.dx;
  const std::int32_t y = Form1->Height() / 2 + offset.dy;
  Form1->Canvas->LineTo(x, y);
}

}  // namespace

void MoveToCentre() {
  const std::int32_t cx = Form1->Width() / 2;
  const std::int32_t cy = Form1->Height() / 2;
  Form1->Canvas->MoveTo(cx, cy);
}

void LineToPolar(double radius, double angle) {
  LineToOffset(figure::QuickPolarOffset(radius, angle));
}

void DrawPentagon(double radius, double angle) {
  // LineToPolar to the corner at `angle`, then to the corners at angle +
  // 72 k, k = 1 to 5, each an extended sum stored as a double; their
  // offsets come together from the pentagons' memo.
  for (const figure::Offset& corner : figure::PentagonCorners(radius, angle)) {
    LineToOffset(corner);
  }
}
