// Parsing of pelimor-render's arguments: strict numbers, sizes inside 32
// bits, a frame that leaves a client area of at least one pixel; arguments
// shown in a complaint are made printable.
#include "tools/render_options.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "platform/messages/printable_text.h"
#include "platform/messages/usage_error.h"

// Turns the argument list into filled-in options or a request for help, in one pass from left to
// right. ParseRenderArguments hands each value to ParseSize, ParseFrame or ParseInteger, which
// answer false when the text does not fit, and BadArguments turns that into a UsageError. Checks
// that need more than one option wait until the loop has ended, so the options may come in any
// order, and a repeated one replaces the earlier value.
const char* const kRenderUsage =
    "usage: pelimor-render --size WxH [--frame L,T,R,B] [--passes N] --output FILE.png\n"
    "\n"
    "Builds the program's window headless with outer size W x H and the given\n"
    "frame widths (default 0,0,0,0; the client area is the outer size less the\n"
    "frame and must be at least 1 x 1), runs its start-up handler and N drawing\n"
    "passes (default 1; 0 draws nothing), and writes the client area as an 8-bit\n"
    "RGB PNG. A file (or the file a symbolic link names) is replaced only once\n"
    "the picture is complete; a device or a pipe is written directly; --output -\n"
    "writes to standard output.\n"
    "\n"
    "Exit status: 0 on success; 1 when the window cannot be built, memory runs\n"
    "out or the picture (or this text) cannot be written; 2 on bad arguments.\n";

namespace {

// Takes the whole text or refuses it: from_chars stops at the first character that is no digit, so
// the end check refuses "12px", and a number too large for Int comes back as an error. A minus
// sign passes, so callers check the range themselves.
template <class Int>
bool ParseInteger(std::string_view text, Int& value) {
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, PixelSize& size) {
  // Splits at the first 'x'; "640x480x2" leaves "480x2" for the height, which ParseInteger
  // refuses.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!ParseInteger(text.substr(0, x), width) || !ParseInteger(text.substr(x + 1), height))
    return false;
  if (width <= 0 || height <= 0) return false;
  size = {width, height};
  return true;
}

bool ParseFrame(std::string_view text, TFrameExtents& frame) {
  std::int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',');
    // The first three numbers need a comma after them and the fourth must have none, so "1,2,3"
    // and "1,2,3,4,5" both fail here.
    if ((i < 3) == (comma == std::string_view::npos)) return false;
    if (!ParseInteger(text.substr(0, comma), values[i]) || values[i] < 0) return false;
    text = i < 3 ? text.substr(comma + 1) : std::string_view();
  }
  frame = {values[0], values[1], values[2], values[3]};
  return true;
}

// Every complaint about the arguments points to the usage text.
[[noreturn]] void BadArguments(std::string_view what, std::string_view shown = {},
                               std::string_view after = {}) {
  throw UsageError({what, shown, after, " (see --help)"});
}

}  // namespace

RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments) {
  RenderOptions options;
  bool haveSize = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Help wins over whatever follows it, but a bad argument before it has already thrown.
    if (option == "--help" || option == "-h") return RenderHelp{};
    if (option != "--size" && option != "--frame" && option != "--passes" && option != "--output")
      BadArguments("unknown option '", PrintableText(option), "'");
    if (i + 1 >= arguments.size()) BadArguments(option, " needs a value");
    // Steps past the value, so a value that looks like an option, as in "--output --help", is
    // taken as a value.
    const std::string& value = arguments[++i];
    const auto shown = [&value] { return PrintableText(value); };
    if (option == "--size") {
      if (!ParseSize(value, options.outerSize))
        BadArguments("--size takes WxH, two positive whole numbers below 2^31, not '", shown(),
                     "'");
      haveSize = true;
    } else if (option == "--frame") {
      if (!ParseFrame(value, options.frame))
        BadArguments("--frame takes L,T,R,B, four whole numbers from 0 below 2^31, not '", shown(),
                     "'");
    } else if (option == "--passes") {
      if (!ParseInteger(value, options.passes) || options.passes < 0)
        BadArguments("--passes takes a whole number from 0, not '", shown(), "'");
    } else {
      if (value.empty()) BadArguments("--output needs a file name");
      options.output = value;
    }
  }
  if (!haveSize) BadArguments("--size WxH is required");
  // An empty name can only mean that the option was not given, since the loop refuses an empty
  // value.
  if (options.output.empty()) BadArguments("--output FILE.png is required");
  // Widened before subtracting: width 1 with left and right both 2147483647 gives -4294967293,
  // which 32 bits cannot hold.
  const std::int64_t clientWidth =
      std::int64_t{options.outerSize.width} - options.frame.left - options.frame.right;
  const std::int64_t clientHeight =
      std::int64_t{options.outerSize.height} - options.frame.top - options.frame.bottom;
  if (clientWidth < 1 || clientHeight < 1)
    BadArguments("the frame leaves no client area inside the size");
  return options;
}
