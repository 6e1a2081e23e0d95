// The program's icon, as XPM text. The program links it in (app/), so that
// the window system can put it on every window without depending on app/.
#pragma once

// The XPM3 image's strings: the header "W H NCOLORS CHARS_PER_PIXEL", the
// colour lines, then the rows.
const char* const* ProgramIconXpm();
