// pelimor-icon-png: writes the program's icon, the XPM compiled into the
// window, as the PNG that the desktop's icon theme installs. The build runs
// it, so the two pictures cannot drift apart.
//
//   pelimor-icon-png OUTPUT.png
#include <cstdio>
#include <string>
#include <variant>

#include "app/pelimor.xpm"
#include "tools/xpm_image.h"
#include "tools/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pelimor-icon-png OUTPUT.png\n", stderr);
    return 2;
  }
  auto parsed = ParseXpm(pelimor_xpm);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "pelimor-icon-png: the icon is unreadable: %s\n", problem->c_str());
    return 1;
  }
  const XpmImage& image = std::get<XpmImage>(parsed);
  // The PNG has no alpha channel: a transparent pixel would turn black.
  for (const std::uint32_t pixel : image.pixels) {
    if ((pixel >> 24) != 0xFFu) {
      std::fputs("pelimor-icon-png: the icon has transparent pixels\n", stderr);
      return 1;
    }
  }
  const std::string problem = WritePng(argv[1], image.pixels.data(), image.width, image.height);
  if (!problem.empty()) {
    std::fprintf(stderr, "pelimor-icon-png: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
