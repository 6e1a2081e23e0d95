// The canvas of a window: its pen and current position, and the move and line
// operations the figure draws with. The canvas does no pixel work itself; it
// hands each line to its target with the pen's value at that moment.
#pragma once

#include "platform/components/types.h"
#include "platform/raster/line_target.h"

class TPen {
 public:
  // Any 32-bit value is kept as written and given back unchanged; what a
  // value paints is the drawing surface's business.
  TColor Color = clBlack;
};

class TCanvas {
 public:
  TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen* const Pen = &pen_;

  // Sets the current position; draws nothing.
  void MoveTo(std::int32_t x, std::int32_t y) { position_ = {x, y}; }

  // Draws from the current position to (x, y), which becomes the current
  // position. Without a target the position still moves.
  void LineTo(std::int32_t x, std::int32_t y) {
    const TPoint to{x, y};
    if (target_ != nullptr) target_->DrawLine(position_, to, pen_.Color);
    position_ = to;
  }

  TPoint PenPos() const { return position_; }

  void SetTarget(LineTarget* target) { target_ = target; }
  LineTarget* Target() const { return target_; }

 private:
  TPen pen_;
  TPoint position_;
  LineTarget* target_ = nullptr;
};
