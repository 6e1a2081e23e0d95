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
#include "figure/extended_math.h"
#include "figure/polar_offsets.h"

using figure::PolarOffset;

inline namespace PELIMOR_FIGURE_BUILD {

void MoveToCentre() {
  const std::int32_t cx = Form1->Width() / 2;
  const std::int32_t cy = Form1->Height() / 2;
  Form1->Canvas->MoveTo(cx, cy);
}

void LineToPolar(double radius, double angle) {
  const figure::Offset offset = PolarOffset(radius, angle);
  const std::int32_t x = Form1->Width() / 2 + offset.dx;
  const std::int32_t y = Form1->Height() / 2 + offset.dy;
  Form1->Canvas->LineTo(x, y);
}

void DrawPentagon(double radius, double angle) {
  LineToPolar(radius, angle);
  for (int k = 1; k <= 5; ++k) {
    // The sum is formed in extended precision and stored as a double before
    // it is used: a corner's angle is a double.
    const double corner = figure::StoredSum(angle, 72 * k);
    LineToPolar(radius, corner);
  }
}

}  // namespace PELIMOR_FIGURE_BUILD
