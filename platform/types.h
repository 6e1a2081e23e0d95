// Basic value types of the component layer: colour values, points, key codes
// and the root object class that every component and handler receiver shares.
#pragma once

#include <cstdint>

using TColor = std::int32_t;  // 0x00BBGGRR; bit 24 set names a palette entry
inline constexpr TColor clBlack = 0;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);  // system colour 8

using Word = std::uint16_t;  // virtual key code

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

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
