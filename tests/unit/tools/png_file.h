// Reading back what the PNG writer wrote, from a file or from bytes, as
// 0x00RRGGBB pixels row by row.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Decodes a PNG through libpng's simplified interface: one reader begins from a file, the other
// from memory, and both hand the begun image to FinishReading. A failure at either stage gives a
// picture with read false and no pixels, so a caller checks read first.
struct ReadPicture {
  bool read = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

inline ReadPicture FinishReading(png_image& image) {
  ReadPicture picture;
  // Must come before the next assignment: until then format describes the file itself, afterwards
  // the layout asked for.
  if ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0) return picture;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format just set: three bytes a pixel, so 7 x 5 pixels take 105 bytes.
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return picture;
  picture.read = true;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Bytes 12, 34, 56 in hexadecimal become 0x123456; the top byte stays zero.
    picture.pixels.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                             bytes[i + 2]);
  }
  return picture;
}

inline ReadPicture ReadPngFile(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return FinishReading(image);
}

inline ReadPicture ReadPngBytes(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return FinishReading(image);
}
