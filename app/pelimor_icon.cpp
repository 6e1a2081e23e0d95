// The program's icon, compiled in from its XPM drawing.
#include "app/pelimor.xpm"
#include "platform/program_icon.h"

const char* const* ProgramIconXpm() { return pelimor_xpm; }
