// The drawing pass and its colour ramp.
//
// The anchor: ax = round(250 cos(2pi a / 360) + cx), ay = round(250 sin(2pi a
// / 180) + cy), the centre added before rounding (unlike LineToPolar), which
// traces a figure-eight 500 pixels wide and high. The figure angle a is a
// double that advances by an extended 0.05 per step and wraps to 0 once it
// exceeds 1440; it restarts at 0 on every pass.
#include "figure/drawing_pass.h"

#include <array>
#include <cstdint>

#include "app/Unit1.h"
#include "figure/extended_math.h"
#include "figure/geometry.h"
#include "figure/polar_offsets.h"

namespace {

struct Ring {
  double radius;
  int angleOffset;
};

constexpr std::array<Ring, kRingsPerStep> kRings = {
    {{450, 0}, {300, 40}, {180, 80}, {100, 120}, {60, 160}}};
// 0.05 as the x87 holds it, bit for bit, whatever this machine's long double.
constexpr long double kAngleStep = 0x1.999999999999999ap-5L;
#if FIGURE_HAS_X87
static_assert(kAngleStep == 0.05L);
#endif
constexpr double kAngleLimit = 1440;

}  // namespace

void AdvancePenColour(std::int32_t i) {
  TPen& pen = *Form1->Canvas->Pen;
  // The increase is added to the whole number, not to one channel, so lower
  // channels wrap round while the higher one climbs.
  const TColor col = pen.Color;
  if (col >= 0 && col <= 255) {
    pen.Color = col + i / 1000;
  } else if (col >= 256 && col <= 65535) {
    pen.Color = col + (i * 100) / 500000;
  } else if (col >= 65536 && col <= 16777215) {
    pen.Color = col + (i * 10000) / 1000000;
  } else {
    pen.Color = clBlack;
  }
  // Carry fix-ups, on an exact hit only.
  switch (pen.Color) {
    case 255:
      pen.Color = 511;
      break;
    case 65535:
      pen.Color = 65791;
      break;
    case 16777215:
      pen.Color = clBlack;
      break;
    default:
      break;
  }
}

void DrawFigurePass() {
  using figure::RoundToInt;
  double a = 0;
  for (std::int32_t i = 1; i <= kStepsPerPass; ++i) {
    AdvancePenColour(i);
    const figure::Swing swing = figure::AnchorSwing(a);  // the same for all five rings
    for (const Ring& ring : kRings) {
      const std::int32_t cx = Form1->Width() / 2;
      const std::int32_t cy = Form1->Height() / 2;
      const std::int32_t ay = RoundToInt(swing.y + cy);
      const std::int32_t ax = RoundToInt(swing.x + cx);
      Form1->Canvas->MoveTo(ax, ay);
      DrawPentagon(ring.radius, figure::StoredSum(a, ring.angleOffset));
    }
    a = figure::StoredSum(a, kAngleStep);
    if (a > kAngleLimit) a = 0;
  }
}
