// Both programs' command lines under libFuzzer: pelimor's (the screen saver
// hosts' -window-id, -root and XSCREENSAVER_WINDOW, and the options hosts
// pass) and pelimor-render's (--size, --frame, --passes, --output), parsed
// from the same arguments. The input is the arguments, split at zero bytes;
// when its first byte is odd the first of them is the value of
// XSCREENSAVER_WINDOW instead. Every input must give options or help, or
// throw a usage error whose message is one line with no raw control
// character in it (checked here by a reading of UTF-8 of the fuzzer's own);
// any other exception ends the run as a crash. Options must be what the
// programs can use; the parsers may allocate only for the text they were
// given, never for a size or a count written in it; and a window ID must be
// read as the fuzzer's own reading of the hosts' rule reads it. Any
// difference traps.
#include <sanitizer/allocator_interface.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/usage_error.h"
#include "platform/saver/saver_options.h"
#include "tools/render_options.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "arguments_fuzzer: %s: '%.*s'\n", what, static_cast<int>(detail.size()),
               detail.data());
  __builtin_trap();
}

// What the parsers allocate while they run: the largest block and the sum.
struct Allocations {
  bool counting = false;
  std::size_t largest = 0;
  std::size_t total = 0;
};
Allocations allocations;

void OnMalloc(const volatile void*, std::size_t size) {
  if (!allocations.counting) return;
  allocations.largest = std::max(allocations.largest, size);
  allocations.total += size;
}
void OnFree(const volatile void*) {}

// Runs `parse` and checks what it allocated, whether it returns or throws,
// against the `bytes` of text it was given: a block for each argument's
// copy, the vector of them, a message of a few lines' length with an
// argument in it escaped (four bytes for one), and the exception carrying it.
template <class Parse>
auto Allocating(std::size_t bytes, std::size_t arguments, Parse&& parse) {
  struct Checked {
    std::size_t largestAllowed;
    ~Checked() {
      allocations.counting = false;
      if (allocations.largest > largestAllowed || allocations.total > 16 * largestAllowed)
        Fail("the parser allocated more than its text needs", std::to_string(allocations.largest));
    }
  };
  allocations = {true, 0, 0};
  const Checked checked{4 * bytes + 32 * arguments + 1024};
  return parse();
}

// The code point at text[at] and its length, or nothing for bytes that are
// not well-formed UTF-8: a lead byte gives the length by its leading ones,
// the continuation bytes each six bits, and the value must need that
// length, not be a surrogate and not pass U+10FFFF.
std::optional<std::pair<char32_t, std::size_t>> Decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const int ones = std::countl_one(lead);
  if (ones == 0) return std::pair<char32_t, std::size_t>{lead, 1};
  if (ones == 1 || ones > 4) return std::nullopt;
  const auto length = static_cast<std::size_t>(ones);
  if (at + length > text.size()) return std::nullopt;
  char32_t code = lead & (0x7Fu >> ones);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    code = code << 6 | (next & 0x3Fu);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return std::nullopt;
  return std::pair{code, length};
}

// A message a terminal shows as text: UTF-8 with no control character, no
// C1 control and no invisible bidirectional control.
void CheckMessage(std::string_view message, std::size_t bytes) {
  if (message.empty()) Fail("an empty message", message);
  if (message.size() > 4 * bytes + 300) Fail("a message longer than its text allows", message);
  for (std::size_t at = 0; at < message.size();) {
    const auto decoded = Decode(message, at);
    if (!decoded) Fail("a message with a byte that is not UTF-8", message);
    const char32_t c = decoded->first;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E ||
                         c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                         (c >= 0x2066 && c <= 0x2069);
    if (control) Fail("a message with a raw control character", message);
    at += decoded->second;
  }
}

// The hosts' rule for a window ID, read digit by digit: hexadecimal after
// 0x or 0X, otherwise decimal; nothing else, at most 32 bits.
std::optional<std::uint32_t> ReadWindowId(std::string_view text) {
  std::uint64_t base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    std::uint64_t digit = 99;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint64_t>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<std::uint64_t>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<std::uint64_t>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

void CheckProgram(const std::vector<std::string>& arguments,
                  const std::optional<std::string>& variable, std::size_t bytes) {
  ProgramArguments parsed;
  try {
    parsed = Allocating(bytes, arguments.size(), [&] {
      return ParseProgramArguments(arguments, [&variable](const char* name) -> const char* {
        return std::string_view(name) == "XSCREENSAVER_WINDOW" && variable ? variable->c_str()
                                                                           : nullptr;
      });
    });
  } catch (const UsageError& problem) {
    return CheckMessage(problem.what(), bytes);
  }
  const auto* options = std::get_if<ProgramOptions>(&parsed);
  if (options == nullptr || !options->host) return;
  const HostWindow& host = *options->host;
  if (host.origin.empty()) {
    if (host.id) Fail("the root window with an ID", std::to_string(*host.id));
  } else if (host.origin == "XSCREENSAVER_WINDOW") {
    if (!variable || ReadWindowId(*variable) != host.id)
      Fail("a window ID the variable does not hold", *variable);
  } else if (host.origin != "-window-id" && host.origin != "--window-id") {
    Fail("a window from nowhere", host.origin);
  } else if (!host.id) {
    Fail("-window-id without an ID", host.origin);
  }
}

void CheckRender(const std::vector<std::string>& arguments, std::size_t bytes) {
  RenderArguments parsed;
  try {
    parsed = Allocating(bytes, arguments.size(), [&] { return ParseRenderArguments(arguments); });
  } catch (const UsageError& problem) {
    return CheckMessage(problem.what(), bytes);
  }
  const auto* options = std::get_if<RenderOptions>(&parsed);
  if (options == nullptr) return;
  const PixelSize& size = options->outerSize;
  const TFrameExtents& frame = options->frame;
  const bool usable = size.width > 0 && size.height > 0 && frame.left >= 0 && frame.top >= 0 &&
                      frame.right >= 0 && frame.bottom >= 0 &&
                      std::int64_t{size.width} - frame.left - frame.right >= 1 &&
                      std::int64_t{size.height} - frame.top - frame.bottom >= 1 &&
                      options->passes >= 0 && !options->output.empty();
  if (!usable) Fail("options the renderer cannot use", options->output);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> arguments;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\0', at);
    arguments.emplace_back(text.substr(at, end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  std::optional<std::string> variable;
  if ((data[0] & 1) != 0) {
    variable = arguments.front();
    arguments.erase(arguments.begin());
  }
  for (const std::string& argument : arguments) {
    if (ParseWindowId(argument) != ReadWindowId(argument))
      Fail("a window ID read wrongly", argument);
  }
  CheckProgram(arguments, variable, size);
  CheckRender(arguments, size);
  return 0;
}
