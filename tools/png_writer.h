// Writing a drawing surface's pixels as an 8-bit RGB PNG, to a file put in
// place only once the picture is complete, or to a device, a pipe or
// standard output as it is encoded (output_file.h).
#pragma once

#include <cstdint>
#include <string>

// Writes `width` x `height` pixels (0x00RRGGBB, row-major) to `path` ("-"
// for standard output). What fails throws std::runtime_error, one line that
// names the file and the reason; whatever was at `path` is then as it was.
void WritePng(const std::string& path, const std::uint32_t* pixels, std::int32_t width,
              std::int32_t height);
