// XPM3 reading: header, colour table, rows.
#include "tools/xpm_image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Reads the image from an array of strings: the first gives four sizes, the next ones fill a map
// from pixel key to colour, and the rest are cut into keys and looked up in that map. The helpers
// answer with an empty optional when a word does not fit, and ParseXpm turns that into an
// exception through Unreadable. The views made on the way point into the caller's strings, while
// the returned image holds its own pixel values.
constexpr std::uint32_t kOpaque = 0xFF000000u;
// Together with the limits on colours and key length, this keeps the arithmetic small: the highest
// string index is 4096 + 1024 = 5120.
constexpr std::int32_t kMaxSide = 1024;

// Splits at runs of white space. The casts are needed because isspace is undefined for negative
// char values.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    const std::size_t start = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) == 0) ++i;
    // Trailing white space ends in an empty run, which is not a word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<std::int32_t> Number(std::string_view word) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The digit count is lost here, as "F00" and "000F00" give the same value, so ColourValue checks
// the length itself.
std::optional<std::uint32_t> HexDigits(std::string_view digits) {
  std::uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The colour value of a "c" key as 0xAARRGGBB.
std::optional<std::uint32_t> ColourValue(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    const std::string_view digits = value.substr(1);
    const auto bits = HexDigits(digits);
    if (!bits) return std::nullopt;
    if (digits.size() == 6) return kOpaque | *bits;
    if (digits.size() == 3) {
      // Multiplying by 0x11 doubles each hex digit: #F80 becomes FF, 88, 00, so the result is
      // 0xFFFF8800.
      const std::uint32_t r = (*bits >> 8) & 0xF, g = (*bits >> 4) & 0xF, b = *bits & 0xF;
      return kOpaque | (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
    }
    return std::nullopt;
  }
  struct Named {
    std::string_view name;
    std::uint32_t value;
  };
  static constexpr std::array<Named, 3> kNames = {{
      {"None", 0},
      {"black", kOpaque | 0x000000},
      {"white", kOpaque | 0xFFFFFF},
  }};
  for (const Named& named : kNames) {
    if (SameLetters(named.name, value)) return named.value;
  }
  return std::nullopt;
}

[[noreturn]] void Unreadable(std::string_view what, std::int32_t line) {
  std::ostringstream out;
  out << "XPM line " << line << ": " << what;
  throw std::runtime_error(out.str());
}

}  // namespace

XpmImage ParseXpm(const char* const* lines) {
  if (lines == nullptr || lines[0] == nullptr) throw std::runtime_error("XPM image has no header");
  const std::vector<std::string_view> header = Words(lines[0]);
  // Words after the fourth are ignored.
  if (header.size() < 4)
    Unreadable("the header needs width, height, colours and chars per pixel", 1);
  std::array<std::int32_t, 4> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto value = Number(header[i]);
    if (!value || *value <= 0) Unreadable("the header's values must be positive numbers", 1);
    values[i] = *value;
  }
  const auto [width, height, colourCount, charsPerPixel] = values;
  if (width > kMaxSide || height > kMaxSide || colourCount > 4096 || charsPerPixel > 4) {
    Unreadable("the header's values are too large for an icon", 1);
  }

  const auto cpp = static_cast<std::size_t>(charsPerPixel);
  // std::less<> lets find() take a string_view, so no string is built for each pixel.
  std::map<std::string, std::uint32_t, std::less<>> colours;
  for (std::int32_t c = 0; c < colourCount; ++c) {
    const std::int32_t lineNumber = 2 + c;
    const char* const text = lines[1 + c];
    if (text == nullptr) Unreadable("a colour line is missing", lineNumber);
    const std::string_view line(text);
    if (line.size() < cpp) Unreadable("the colour line is too short", lineNumber);
    // The key is cut off by length before splitting, because a space can be part of it: with one
    // char per pixel, "  c None" defines the key " ".
    const std::vector<std::string_view> keys = Words(line.substr(cpp));
    std::optional<std::uint32_t> colour;
    // Words are read as key and value pairs; keys other than "c" are skipped, a last word without
    // a partner is ignored, and a later "c" replaces an earlier one.
    for (std::size_t k = 0; k + 1 < keys.size(); k += 2) {
      if (keys[k] == "c") {
        colour = ColourValue(keys[k + 1]);
        if (!colour) Unreadable("unknown colour '" + std::string(keys[k + 1]) + "'", lineNumber);
      }
    }
    if (!colour) Unreadable("the colour line has no 'c' colour", lineNumber);
    // A key defined twice keeps its last colour.
    colours[std::string(line.substr(0, cpp))] = *colour;
  }

  XpmImage image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t lineNumber = 2 + colourCount + y;
    const char* const text = lines[1 + colourCount + y];
    if (text == nullptr) Unreadable("a pixel row is missing", lineNumber);
    const std::string_view row(text);
    // An exact length means that the loop below cuts only whole keys: 16 pixels of 2 chars need 32
    // chars.
    if (row.size() != cpp * static_cast<std::size_t>(width)) {
      Unreadable("the pixel row's length does not match the width", lineNumber);
    }
    for (std::size_t x = 0; x < row.size(); x += cpp) {
      const auto found = colours.find(row.substr(x, cpp));
      if (found == colours.end()) Unreadable("a pixel names no colour", lineNumber);
      image.pixels.push_back(found->second);
    }
  }
  return image;
}
