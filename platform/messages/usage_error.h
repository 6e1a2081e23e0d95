// The one failure a program's main tells apart from the others: a mistake
// in how the program was started (its command line, or a variable such as
// XSCREENSAVER_WINDOW), which it reports and ends with status 2. Every other
// failure is an ordinary std::exception and status 1. The message is one
// line naming what is wrong, as every thrown message is.
#pragma once

#include <stdexcept>

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
