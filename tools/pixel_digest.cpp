// pelimor-digest: the program's window built headless from its stored
// description, its start-up handler and N drawing passes, as pelimor-render
// builds it; instead of a picture it prints the client area's size and a
// 64-bit FNV-1a digest of its pixels, each taken as four bytes, lowest
// first. Two builds that print the same line drew the same pixels. It uses
// nothing beyond the C++ runtime, so that a cross build runs anywhere.
//
//   pelimor-digest WIDTH HEIGHT PASSES LEFT TOP RIGHT BOTTOM
//
// The outer size, the number of passes and the frame widths; exit status 2
// on bad arguments, 1 when the window cannot be built or the line cannot be
// written.
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages/program_messages.h"
#include "platform/messages/usage_error.h"

namespace {

bool ParseNumber(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && stop != text && value >= low && value <= high;
}

std::uint64_t Digest(const std::uint32_t* pixels, std::int64_t count) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::int64_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixels[i] >> shift) & 0xffu;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pelimor-digest");
  try {
    constexpr std::int64_t kMax = INT32_MAX;
    std::int64_t values[7] = {};
    const std::int64_t lows[7] = {1, 1, 0, 0, 0, 0, 0};
    bool good = argc == 8;
    for (int i = 0; good && i < 7; ++i) good = ParseNumber(argv[i + 1], lows[i], kMax, values[i]);
    const auto [width, height, passes, left, top, right, bottom] = values;
    if (!good || width - left - right < 1 || height - top - bottom < 1)
      throw UsageError("usage: pelimor-digest WIDTH HEIGHT PASSES LEFT TOP RIGHT BOTTOM");
    const auto narrow = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    Application->Initialize(std::make_unique<HeadlessWindowSystem>(
        PixelSize{narrow(width), narrow(height)},
        TFrameExtents{narrow(left), narrow(top), narrow(right), narrow(bottom)}));
    Application->CreateForm(Form1);
    for (std::int64_t pass = 0; pass < passes; ++pass) {
      Application->Invoke([] { Form1->Timer1Timer(Form1->Timer1); });
    }
    auto& host = static_cast<HeadlessWindowHost&>(*Form1->Host());
    DrawingSurface& surface = host.Surface();
    const std::uint32_t* pixels = surface.Pixels();
    const std::int64_t count = std::int64_t{surface.Width()} * surface.Height();
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId32 "x%" PRId32 " %016" PRIx64 "\n", surface.Width(),
                  surface.Height(), Digest(pixels, count));
    WriteStandardOutput(line);
  } catch (const UsageError& error) {
    ReportProblem(error.what());
    return 2;
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 1;
  }
  Application->Reset();
  return 0;
}
