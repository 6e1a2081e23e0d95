// PNG output through libpng, with its error jumps confined to this file.
#include "tools/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/output_file.h"

namespace {

struct PngFailure {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->message = message;
  std::longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's bytes go to the output file; a write that failed stops the
// encoding, and the file says why.
void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  file->Write(data, size);
  if (file->Failed()) png_error(png, "write failed");
}

void OnPngFlush(png_structp) {}

// Everything that libpng may jump out of, with no C++ objects that need
// destructors between the setjmp and the jumps.
bool Encode(OutputFile& file, const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
            png_bytep row, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (failure.message.empty()) failure.message = "out of memory";
    return false;
  }
  png_set_write_fn(png, &file, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint32_t* source =
        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      row[3 * x + 0] = static_cast<png_byte>(pixel >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixel);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const std::string& path, const std::uint32_t* pixels, std::int32_t width,
              std::int32_t height) {
  if (width <= 0 || height <= 0) throw std::runtime_error("no pixels to write");
  OutputFile file;
  file.Open(path);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  PngFailure failure;
  const bool encoded = Encode(file, pixels, width, height, row.data(), failure);
  // A failed write is the file's to tell, by Commit(). Either way the file
  // is abandoned unless it is complete, and whatever was at the path stays
  // as it was.
  if (!encoded && !file.Failed())
    throw std::runtime_error("cannot encode the picture: " + failure.message);
  file.Commit();
}
