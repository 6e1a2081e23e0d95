// The trigonometry behind every point of the figure: the rounded offset of a
// point at (radius, angle) from the centre, and the anchor's swing about the
// centre. Each has its literal extended-precision definition and a memoized
// form that gives the same numbers for every argument; the figure uses the
// memoized form, since every pass asks for exactly the same values in exactly
// the same order.
//
// The literal definitions are evaluated in this machine's long double,
// which defines the figure only where it is the x87's format. The quick
// forms take their integers from the double-precision path
// (figure/double_path.h) wherever it decides the rounding, which it does
// for every polar call of a pass, and from the literal definitions
// elsewhere: on the x87 that is the definition itself.
#pragma once

#include <array>
#include <cstdint>

namespace figure {

struct Offset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// dx = round(radius cos theta), dy = round(radius sin theta), theta =
// 2pi angle / 360, all in extended precision, ties to even: one cosl and one
// sinl per call.
Offset ExactPolarOffset(double radius, double angle);

// The same integers as ExactPolarOffset on the x87, for every argument:
// the double path's where it decides them, ExactPolarOffset's otherwise.
Offset QuickPolarOffset(double radius, double angle);

// The corners of a pentagon of `radius` from `angle`, in the order it is
// drawn: at `angle`, then at angle + 72 k for k = 1 to 5, each sum formed
// in extended precision and stored as a double (the last is the first
// corner again, a turn on). Each is QuickPolarOffset's integers there, and
// the six come from one memo entry: a pass draws its 150,000 pentagons in
// the same order every time, and one entry for six corners is a third of
// the memory of six (this memo is written in full by the first pass).
inline constexpr int kPentagonCorners = 6;
using PentagonOffsets = std::array<Offset, kPentagonCorners>;
PentagonOffsets PentagonCorners(double radius, double angle);

// The anchor's unrounded offsets for figure angle a, in extended precision:
// x = 250 cos(2pi a / 360), y = 250 sin(2pi a / 180).
struct Swing {
  long double x = 0;
  long double y = 0;
  friend bool operator==(const Swing&, const Swing&) = default;
};

Swing ExactAnchorSwing(double a);

// The double path's values where they decide the anchor's rounding for
// every centre, and ExactAnchorSwing's otherwise: added to any centre
// inside 32 bits and rounded, the same integers as ExactAnchorSwing's on
// the x87, which is all the figure asks of them.
Swing QuickAnchorSwing(double a);

// The same values as QuickAnchorSwing, for every argument.
Swing AnchorSwing(double a);

// Whether PentagonCorners and AnchorSwing take their values from the memo
// (the default) or compute each where it is asked for: the same values
// either way, switched off only to measure what the memo buys
// (platform/raster/raster_switches.h). Set between passes.
void UseTrigonometryMemo(bool use);
}  // namespace figure
