// The program's icon as its windows carry it: the pixels of app/pelimor.xpm,
// made at build time (tools/icon_pixels.cpp).
#pragma once

#include "platform/desktop/window_icon.h"

extern const WindowIcon kProgramIcon;
