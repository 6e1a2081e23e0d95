// The program's icon, compiled in from its XPM drawing.
#include "platform/program_icon.h"

#include "app/pelimor.xpm"

const char* const* ProgramIconXpm() { return pelimor_xpm; }
