// Writing a drawing surface's pixels as an 8-bit RGB PNG, atomically: the
// picture goes to a temporary file beside the target and is renamed over it
// only when complete, so a failure leaves nothing at the path.
#pragma once

#include <cstdint>
#include <string>

// Writes `width` x `height` pixels (0x00RRGGBB, row-major). Returns an empty
// string on success, otherwise one line saying what went wrong.
std::string WritePng(const std::string& path, const std::uint32_t* pixels, std::int32_t width,
                     std::int32_t height);
