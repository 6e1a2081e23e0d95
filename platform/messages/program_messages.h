// The messages a program writes: one line on standard error headed by the
// program's own name, so that a message in a screen saver host's log or a
// script's output says who wrote it; and standard output written in a way
// that notices when it fails, as on a closed or full standard output
// (`--help >&-`, `--help > /dev/full`), where the program must not claim
// success.
#pragma once

#include <string_view>

// The name that heads every message: "pelimor" unless the program names
// itself otherwise (pelimor-render does, first thing in main).
void SetProgramName(const char* name);
const char* ProgramName();

// "NAME: message" and a newline on standard error, the message made
// printable (printable_text.h) as a last guard.
void ReportProblem(std::string_view message);

// Writes `text` to standard output and flushes it. Throws std::runtime_error
// ("cannot write standard output: REASON") when that fails; the program then
// ends with status 1.
void WriteStandardOutput(std::string_view text);
