// pelimor-icon-pixels: writes the program's icon, the XPM in app/, as a C++
// source file of its pixels (0xAARRGGBB, row by row), which the program is
// built with: the windows carry the icon without reading an image at run
// time. The build runs it.
//
//   pelimor-icon-pixels OUTPUT.cpp
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/messages/program_messages.h"
#include "platform/messages/usage_error.h"
#include "tools/program_icon_image.h"

namespace {

[[noreturn]] void CannotWrite(const char* path) {
  throw std::runtime_error(std::string("cannot write ") + path + ": " + std::strerror(errno));
}

void WriteIconSource(const char* path, const XpmImage& image) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) CannotWrite(path);
  std::fputs(
      "// Made at build time from app/pelimor.xpm by pelimor-icon-pixels.\n"
      "#include \"app/program_icon.h\"\n\n"
      "namespace {\n\nconstexpr std::uint32_t kPixels[] = {\n",
      out);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::fprintf(out, "%s0x%08xu,%s", i % 8 == 0 ? "    " : " ",
                 static_cast<unsigned>(image.pixels[i]), i % 8 == 7 ? "\n" : "");
  }
  std::fprintf(out, "\n};\n\n}  // namespace\n\nconst WindowIcon kProgramIcon{%d, %d, kPixels};\n",
               static_cast<int>(image.width), static_cast<int>(image.height));
  if (std::fclose(out) != 0) CannotWrite(path);
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pelimor-icon-pixels");
  try {
    if (argc != 2) throw UsageError("usage: pelimor-icon-pixels OUTPUT.cpp");
    WriteIconSource(argv[1], ReadProgramIcon());
  } catch (const UsageError& error) {
    ReportProblem(error.what());
    return 2;
  } catch (const std::exception& error) {
    ReportProblem(error.what());
    return 1;
  }
  return 0;
}
