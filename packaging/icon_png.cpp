// pelimor-icon-png: writes the program's icon, the XPM compiled into the
// window, as the PNG that the desktop's icon theme installs. The build runs
// it, so the two pictures cannot drift apart.
//
//   pelimor-icon-png OUTPUT.png
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/messages/program_messages.h"
#include "platform/messages/usage_error.h"
#include "tools/png_writer.h"
#include "tools/program_icon_image.h"

int main(int argc, char** argv) {
  SetProgramName("pelimor-icon-png");
  try {
    if (argc != 2) throw UsageError("usage: pelimor-icon-png OUTPUT.png");
    const XpmImage image = ReadProgramIcon();
    // The PNG has no alpha channel: a transparent pixel would turn black.
    for (const std::uint32_t pixel : image.pixels) {
      if ((pixel >> 24) != 0xFFu) throw std::runtime_error("the icon has transparent pixels");
    }
    WritePng(argv[1], image.pixels.data(), image.width, image.height);
  } catch (const UsageError& error) {
    ReportProblem(error.what());
    return 2;
  } catch (const std::exception& error) {
    ReportProblem(error.what());
    return 1;
  }
  return 0;
}
