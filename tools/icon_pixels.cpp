// pelimor-icon-pixels: writes the program's icon, the XPM in app/, as a C++
// source file of its pixels (0xAARRGGBB, row by row), which the program is
// built with: the windows carry the icon without reading an image at run
// time. The build runs it.
//
//   pelimor-icon-pixels OUTPUT.cpp
#include <cstdio>
#include <string>
#include <variant>

#include "app/pelimor.xpm"
#include "tools/xpm_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pelimor-icon-pixels OUTPUT.cpp\n", stderr);
    return 2;
  }
  const auto parsed = ParseXpm(pelimor_xpm);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "pelimor-icon-pixels: the icon is unreadable: %s\n", problem->c_str());
    return 1;
  }
  const XpmImage& image = std::get<XpmImage>(parsed);
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Made at build time from app/pelimor.xpm by pelimor-icon-pixels.\n"
             "#include \"app/program_icon.h\"\n\n"
             "namespace {\n\nconstexpr std::uint32_t kPixels[] = {\n",
             out);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::fprintf(out, "%s0x%08xu,%s", i % 8 == 0 ? "    " : " ",
                 static_cast<unsigned>(image.pixels[i]), i % 8 == 7 ? "\n" : "");
  }
  std::fprintf(out,
               "\n};\n\n}  // namespace\n\nconst WindowIcon kProgramIcon{%d, %d, kPixels};\n",
               static_cast<int>(image.width), static_cast<int>(image.height));
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
