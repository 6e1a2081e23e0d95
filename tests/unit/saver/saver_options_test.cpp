// The program's command line: which window each accepted command line draws
// in, help, and the usage error, one line, for each kind of bad argument.
#include "platform/saver/saver_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/messages/usage_error.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Runs the parser against a map in place of the real process environment, so a case decides which
// variables exist and the machine running the tests has no say. A UsageError passes straight
// through to the caller.
ProgramArguments Parse(const std::vector<std::string>& arguments, const Environment& environment) {
  return ParseProgramArguments(arguments, [&environment](const char* name) -> const char* {
    const auto it = environment.find(name);
    // A variable missing from the map is nullptr, as with getenv, while one set to nothing is a
    // pointer to an empty string. The cases "root without variable" and "root empty variable" rely
    // on the two being told apart here. The pointer belongs to the map, so it is good while the
    // environment lives unchanged.
    return it == environment.end() ? nullptr : it->second.c_str();
  });
}

// Used in failure output only: the arguments with one space between them, so {"-root", "--help"}
// reads "-root --help".
std::string Joined(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
  // Without the placeholder, a case with no arguments would print nothing after its label.
  return joined.empty() ? "(none)" : joined;
}

// A test name from a case's label: letters and digits only.
std::string TestName(const std::string& label) {
  // Labels are reduced to what gtest takes in a test name, so "window id hex" becomes
  // "windowidhex". Names must be unique within a suite, so two labels in one table may not differ
  // by spaces or punctuation alone.
  std::string name;
  for (const char c : label) {
    // isalnum is undefined for negative values other than EOF, and plain char may be signed, hence
    // the cast.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
  }
  return name;
}

// One accepted command line and what it must select. The layer comes last and has a default, so
// rows without a layer option can leave it out.
struct AcceptedCase {
  std::string label;
  std::vector<std::string> arguments;
  Environment environment;
  // Nothing here is not the same as HostWindow{}: the latter expects a host to be chosen, with
  // default ID and origin, as for -root when the variable is missing or empty.
  std::optional<HostWindow> host;                   // nothing: the program's own window
  std::optional<ScreenLayer> layer = std::nullopt;  // --background, --overlay
};

// gtest finds this overload by argument-dependent lookup and uses it to show the parameter of a
// failing case, so it has to stay in the same namespace as the type.
void PrintTo(const AcceptedCase& c, std::ostream* out) {
  *out << c.label << ": " << Joined(c.arguments);
}

class AcceptedArguments : public testing::TestWithParam<AcceptedCase> {};

// Parses the case's line and compares layer and host. Each step guards the next: a usage error
// ends the test with its message, help ends it before the options are taken out, and a host that
// is there on one side only ends it before either host is read.
TEST_P(AcceptedArguments, ChooseTheWindow) {
  const AcceptedCase& c = GetParam();
  // Declared outside the try block because the checks below it still need the result.
  ProgramArguments parsed;
  try {
    parsed = Parse(c.arguments, c.environment);
  } catch (const UsageError& error) {
    // FAIL returns from the test, so the checks below do not run on a result that was never
    // filled. The parser's own message says more than the bare report of an uncaught exception
    // would.
    FAIL() << error.what();
  }
  // Must be an ASSERT: std::get on the other alternative throws, which would hide that the line
  // was taken for a help request.
  ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed)) << "help";
  const ProgramOptions& options = std::get<ProgramOptions>(parsed);
  EXPECT_EQ(options.layer, c.layer);
  // Must be an ASSERT too, since the block below dereferences options.host whenever the case
  // expects a host.
  ASSERT_EQ(options.host.has_value(), c.host.has_value());
  if (c.host) {
    EXPECT_EQ(options.host->id, c.host->id);
    // The origin says where the ID came from: the option as it was typed, with one dash or two, or
    // the name of the variable. An equal ID from the wrong source therefore still fails.
    EXPECT_EQ(options.host->origin, c.host->origin);
  }
}

const Environment kNoVariables;
const Environment kHostHex{{"XSCREENSAVER_WINDOW", "0x3a00007"}};
// The same ID as in kHostHex, written in decimal: 0x3a00007 is 58 * 1048576 + 7 = 60817415. Both
// spellings must lead to one window.
const Environment kHostDecimal{{"XSCREENSAVER_WINDOW", "60817415"}};

// The rows fix the precedence: -window-id beats -root, -root beats -window, and the last of
// several -window-id options counts. The variable matters only along with -root: set by itself it
// selects no host, and a junk value goes unreported when -window-id decides. An ID of 0 is still a
// host, and 0xffffffff is the largest accepted. -visual takes the next argument as its value
// whatever it looks like, so "--visual -root" leaves no -root behind and expects no host.
// Repeating one layer option is fine.
INSTANTIATE_TEST_SUITE_P(
    ProgramOptions, AcceptedArguments,
    testing::Values(
        AcceptedCase{"no arguments", {}, kHostHex, std::nullopt},
        AcceptedCase{"window", {"-window"}, kNoVariables, std::nullopt},
        AcceptedCase{"window two dashes", {"--window"}, kHostHex, std::nullopt},
        AcceptedCase{"window id hex",
                     {"-window-id", "0x3a00007"},
                     kNoVariables,
                     HostWindow{0x3a00007, "-window-id"}},
        AcceptedCase{"window id upper hex",
                     {"--window-id", "0X3A00007"},
                     kNoVariables,
                     HostWindow{0x3a00007, "--window-id"}},
        AcceptedCase{"window id decimal",
                     {"-window-id", "60817415"},
                     kNoVariables,
                     HostWindow{60817415, "-window-id"}},
        AcceptedCase{"window id largest",
                     {"-window-id", "0xffffffff"},
                     kNoVariables,
                     HostWindow{0xffffffffu, "-window-id"}},
        AcceptedCase{
            "window id zero", {"-window-id", "0"}, kNoVariables, HostWindow{0, "-window-id"}},
        AcceptedCase{"last window id wins",
                     {"-window-id", "5", "-window-id", "0x6"},
                     kNoVariables,
                     HostWindow{6, "-window-id"}},
        AcceptedCase{
            "root hex variable", {"-root"}, kHostHex, HostWindow{0x3a00007, "XSCREENSAVER_WINDOW"}},
        AcceptedCase{"root decimal variable",
                     {"--root"},
                     kHostDecimal,
                     HostWindow{60817415, "XSCREENSAVER_WINDOW"}},
        AcceptedCase{"root without variable", {"-root"}, kNoVariables, HostWindow{}},
        AcceptedCase{"root empty variable", {"-root"}, {{"XSCREENSAVER_WINDOW", ""}}, HostWindow{}},
        AcceptedCase{"window id wins over root",
                     {"-root", "-window-id", "0x10"},
                     kHostHex,
                     HostWindow{0x10, "-window-id"}},
        AcceptedCase{"window id wins even with a bad variable",
                     {"-root", "-window-id", "7"},
                     {{"XSCREENSAVER_WINDOW", "junk"}},
                     HostWindow{7, "-window-id"}},
        AcceptedCase{"root wins over window",
                     {"-window", "-root"},
                     kHostHex,
                     HostWindow{0x3a00007, "XSCREENSAVER_WINDOW"}},
        AcceptedCase{"host options ignored",
                     {"-install", "--noinstall", "-visual", "default", "-mono", "--pair", "-fps",
                      "-no-fps", "-root"},
                     kHostHex,
                     HostWindow{0x3a00007, "XSCREENSAVER_WINDOW"}},
        AcceptedCase{"visual value that looks like an option",
                     {"--visual", "-root"},
                     kHostHex,
                     std::nullopt},
        AcceptedCase{
            "background", {"--background"}, kHostHex, std::nullopt, ScreenLayer::kBackground},
        AcceptedCase{"background one dash",
                     {"-background"},
                     kNoVariables,
                     std::nullopt,
                     ScreenLayer::kBackground},
        AcceptedCase{"overlay", {"--overlay"}, kHostHex, std::nullopt, ScreenLayer::kOverlay},
        AcceptedCase{"overlay twice",
                     {"--overlay", "-overlay"},
                     kNoVariables,
                     std::nullopt,
                     ScreenLayer::kOverlay},
        AcceptedCase{"overlay with ignored host options",
                     {"-fps", "--overlay", "-mono"},
                     kNoVariables,
                     std::nullopt,
                     ScreenLayer::kOverlay},
        AcceptedCase{"background over window",
                     {"-window", "--background"},
                     kNoVariables,
                     std::nullopt,
                     ScreenLayer::kBackground}),
    [](const testing::TestParamInfo<AcceptedCase>& param) { return TestName(param.param.label); });

// Help is a result of its own, not an error, so a UsageError from one of these lines would fail
// the test. The last line puts --help after -root, which must not settle the outcome first.
TEST(ProgramHelpTest, HelpWinsWhereverItStands) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"-help"}, {"-h"}, {"-root", "--help"}}) {
    EXPECT_TRUE(std::holds_alternative<ProgramHelp>(Parse(arguments, kNoVariables)))
        << Joined(arguments);
  }
}

// Guards the usage text against losing a topic while it is edited. Only the presence of each word
// is checked, not order or wording, so the text can be rearranged freely as long as it still
// starts with the program's name.
TEST(ProgramHelpTest, UsageNamesTheOptionsAndStatuses) {
  // The conversion to std::string gives the text starts_with and find.
  const std::string usage = kProgramUsage;
  EXPECT_TRUE(usage.starts_with("usage: pelimor"));
  for (const char* word : {"-window-id", "-root", "-window", "XSCREENSAVER_WINDOW", "-visual",
                           "--background", "--overlay", "layer shell", "WAYLAND_DISPLAY",
                           "PELIMOR_DISPLAY", "SIGTERM", "Exit status"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

// One rejected command line. The mention is a part of the expected message, not the whole, so a
// row can pin just the quoted value, such as "not '-5'", without repeating the sentence around it.
struct BadCase {
  std::string label;
  std::vector<std::string> arguments;
  Environment environment;
  std::string mention;
};

void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.label << ": " << Joined(c.arguments);
}

class BadArguments : public testing::TestWithParam<BadCase> {};

// Two things are checked of each bad line: that a UsageError leaves the parser, and what it says.
// EXPECT_THROW sees only the type, so an inner handler reads the message first and then passes the
// exception on. If nothing is thrown, or something of another type, the inner handler is skipped
// and EXPECT_THROW reports it.
TEST_P(BadArguments, AreNamedOnOneLine) {
  const BadCase& c = GetParam();
  EXPECT_THROW(
      {
        try {
          Parse(c.arguments, c.environment);
        } catch (const UsageError& error) {
          const std::string problem = error.what();
          EXPECT_NE(problem.find(c.mention), std::string::npos) << problem;
          // This gives the row "newline in an argument" its point: the raw line break must come
          // out as a backslash and an n, or the message would spread over two lines.
          EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
          // Without the rethrow the exception would end here and EXPECT_THROW would fail each case
          // for having seen none.
          throw;
        }
      },
      UsageError);
}

// The limits mirror the accepted table: 0xffffffff passes there, while one more, 0x100000000 or
// 4294967296 in decimal, is refused here. Signs, blanks and trailing characters are refused as
// well, and hexadecimal digits without 0x do not count as a number. Messages quote options as
// typed and in the order given, so "--background -overlay" and "--overlay --background" read
// differently. A malformed window ID is reported ahead of its conflict with --overlay. In the last
// rows control bytes must appear as visible escapes, the byte 0x1b as the four characters \x1b.
INSTANTIATE_TEST_SUITE_P(
    ProgramOptions, BadArguments,
    testing::Values(
        BadCase{"unknown option", {"--colour"}, kNoVariables, "unknown option '--colour'"},
        BadCase{"unknown after good ones",
                {"-root", "-speed", "3"},
                kHostHex,
                "unknown option '-speed'"},
        BadCase{"three dashes", {"---root"}, kNoVariables, "unexpected argument '---root'"},
        BadCase{"bare word", {"0x3a00007"}, kNoVariables, "unexpected argument '0x3a00007'"},
        BadCase{"lone dash", {"-"}, kNoVariables, "unexpected argument '-'"},
        BadCase{"double dash", {"--"}, kNoVariables, "unexpected argument '--'"},
        BadCase{"window id missing", {"-window-id"}, kNoVariables, "-window-id needs a window ID"},
        BadCase{"window id missing two dashes",
                {"-root", "--window-id"},
                kHostHex,
                "--window-id needs a window ID"},
        BadCase{"window id not a number",
                {"-window-id", "zz"},
                kNoVariables,
                "-window-id takes a window ID, hexadecimal after 0x or decimal, not 'zz'"},
        BadCase{"window id empty", {"-window-id", ""}, kNoVariables, "not ''"},
        BadCase{"window id prefix alone", {"-window-id", "0x"}, kNoVariables, "not '0x'"},
        BadCase{"window id hex without prefix",
                {"-window-id", "3a00007"},
                kNoVariables,
                "not '3a00007'"},
        BadCase{"window id signed", {"-window-id", "-5"}, kNoVariables, "not '-5'"},
        BadCase{"window id plus", {"-window-id", "+5"}, kNoVariables, "not '+5'"},
        BadCase{"window id hex signed", {"-window-id", "0x-5"}, kNoVariables, "not '0x-5'"},
        BadCase{"window id spaces", {"-window-id", " 5"}, kNoVariables, "not ' 5'"},
        BadCase{"window id trailing junk", {"-window-id", "0x5g"}, kNoVariables, "not '0x5g'"},
        BadCase{"window id past 32 bits",
                {"-window-id", "0x100000000"},
                kNoVariables,
                "not '0x100000000'"},
        BadCase{"window id decimal past 32 bits",
                {"-window-id", "4294967296"},
                kNoVariables,
                "not '4294967296'"},
        BadCase{"visual missing", {"-root", "-visual"}, kHostHex, "-visual needs a value"},
        BadCase{"variable not a number",
                {"-root"},
                {{"XSCREENSAVER_WINDOW", "screen"}},
                "XSCREENSAVER_WINDOW holds no window ID: 'screen'"},
        BadCase{"variable with junk",
                {"--root"},
                {{"XSCREENSAVER_WINDOW", "0x3a00007 "}},
                "XSCREENSAVER_WINDOW holds no window ID: '0x3a00007 '"},
        BadCase{"background and overlay",
                {"--background", "-overlay"},
                kNoVariables,
                "--background and -overlay cannot go together"},
        BadCase{"overlay and background",
                {"--overlay", "--window", "--background"},
                kNoVariables,
                "--overlay and --background cannot go together"},
        BadCase{"background with root",
                {"-root", "--background"},
                kHostHex,
                "--background draws on Wayland's outputs and cannot go with -root"},
        BadCase{"overlay with window id",
                {"--overlay", "--window-id", "0x5"},
                kNoVariables,
                "--overlay draws on Wayland's outputs and cannot go with --window-id"},
        BadCase{"overlay with a bad window id",
                {"--overlay", "-window-id", "x"},
                kNoVariables,
                "-window-id takes a window ID"},
        // What a message shows of an argument or a variable cannot drive the
        // terminal it is read on.
        BadCase{"escape in an option",
                {"--\x1b]2;title\x07"},
                kNoVariables,
                "unknown option '--\\x1b]2;title\\x07'"},
        BadCase{"newline in an argument",
                {"root\npelimor: fake"},
                kNoVariables,
                "unexpected argument 'root\\npelimor: fake'"},
        BadCase{"control in a window id",
                {"-window-id", "0x5\r\x9b"},
                kNoVariables,
                "not '0x5\\r\\x9b'"},
        BadCase{"control in the variable",
                {"-root"},
                {{"XSCREENSAVER_WINDOW", "\x1b[31m5"}},
                "holds no window ID: '\\x1b[31m5'"}),
    [](const testing::TestParamInfo<BadCase>& param) { return TestName(param.param.label); });

}  // namespace
