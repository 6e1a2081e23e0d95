// The program's name, its message lines and its checked standard output.
#include "platform/messages/program_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/messages/printable_text.h"

namespace {
const char* programName = "pelimor";
}

// Keeps the pointer, not a copy, so the characters must outlive every later message.
void SetProgramName(const char* name) { programName = name; }

const char* ProgramName() { return programName; }

void ReportProblem(std::string_view message) {
  const std::string line = std::string(programName) + ": " + PrintableText(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void WriteStandardOutput(std::string_view text) {
  // Cleared so that a value left by an earlier call is not reported as the reason.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  // The stream's error flag sticks, so an earlier failed write throws here too; errno may then
  // still be 0, hence the plain "write error".
  if (written && flushed && std::ferror(stdout) == 0) return;
  const int error = errno;
  throw std::runtime_error(std::string("cannot write standard output: ") +
                           (error != 0 ? std::strerror(error) : "write error"));
}
