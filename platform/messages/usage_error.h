// The one failure a program's main tells apart from the others: a mistake
// in how the program was started (its command line, or a variable such as
// XSCREENSAVER_WINDOW), which it reports and ends with status 2. Every other
// failure is an ordinary std::exception and status 1. The message is one
// line naming what is wrong, as every thrown message is.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The message put together from its parts in storage of its size alone:
  // an argument shown in it may be long, and joining it piece by piece
  // could take twice that.
  explicit UsageError(std::initializer_list<std::string_view> parts)
      : std::runtime_error(Joined(parts)) {}

 private:
  static std::string Joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string message;
    message.reserve(size);
    for (const std::string_view part : parts) message.append(part);
    return message;
  }
};
