// The program's icon, app/pelimor.xpm, read for the build-time tools that
// convert it (pelimor-icon-pixels, pelimor-icon-png). Include it in one
// source file of a tool: the XPM's array is that file's own.
#pragma once

#include <stdexcept>
#include <string>

#include "app/pelimor.xpm"
#include "tools/xpm_image.h"

// The icon's pixels; an icon that cannot be read throws std::runtime_error,
// "the icon is unreadable: " and what is wrong with it.
inline XpmImage ReadProgramIcon() {
  try {
    return ParseXpm(pelimor_xpm);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string("the icon is unreadable: ") + error.what());
  }
}
