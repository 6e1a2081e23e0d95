// Basic value types of the component layer: colours, points, sizes and
// rectangles (the raster engine's values, under the names the forms and
// handlers use), frame widths, key codes and the root object class that
// every component and handler receiver shares.
#pragma once

#include <cstdint>

#include "platform/raster/raster_types.h"

using TColor = PenValue;
using TPoint = PixelPoint;
using TSize = PixelSize;
using TRect = PixelRect;

inline constexpr TColor clBlack = kBlackPen;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);  // system colour 8

using Word = std::uint16_t;  // virtual key code

// Widths of the window manager's frame on each side of the client area.
struct TFrameExtents {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const TFrameExtents&, const TFrameExtents&) = default;
};

// Modifier keys held while a key went down.
struct TShiftState {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

inline constexpr Word VK_RETURN = 13;
inline constexpr Word VK_ESCAPE = 27;
inline constexpr Word VK_SPACE = 32;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};
