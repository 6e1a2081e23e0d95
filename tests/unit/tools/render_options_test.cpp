// pelimor-render's arguments: what is accepted, and the one-line complaint
// (a usage error) for each kind of bad argument.
#include "tools/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages/usage_error.h"

namespace {

// Runs argument lists through ParseRenderArguments, whose result is a variant holding either
// options or a request for help, while a bad list throws UsageError. The accepted lists are
// compared field by field. The rejected ones are tables of a list and a fragment its message must
// contain, with further checks on the form that all messages share.
TEST(RenderOptionsTest, AcceptedArguments) {
  struct Case {
    std::vector<std::string> arguments;
    PixelSize size;
    TFrameExtents frame;
    std::int64_t passes;
  };
  // Options may come in any order; without --frame the extents equal a default-made frame, and
  // without --passes the count is 1, though 0 may be asked for. The width 2147483647 is the
  // largest a 32-bit int holds. The frame 9,0,0,9 takes 9 from each direction of a 10 x 10 window,
  // leaving a client area of 1 x 1, the smallest that passes.
  const Case cases[] = {
      {{"--size", "696x480", "--output", "a.png"}, {696, 480}, {}, 1},
      {{"--output", "a.png", "--passes", "0", "--size", "1x1"}, {1, 1}, {}, 0},
      {{"--size", "800x600", "--frame", "4,30,4,4", "--passes", "23", "--output", "a.png"},
       {800, 600},
       {4, 30, 4, 4},
       23},
      {{"--size", "2147483647x3", "--output", "a.png"}, {2147483647, 3}, {}, 1},
      {{"--size", "10x10", "--frame", "9,0,0,9", "--output", "a.png"}, {10, 10}, {9, 0, 0, 9}, 1},
  };
  for (const Case& c : cases) {
    RenderArguments parsed;
    try {
      parsed = ParseRenderArguments(c.arguments);
    } catch (const UsageError& error) {
      FAIL() << error.what();
    }
    // Checked first because std::get would throw if the variant held the help request.
    ASSERT_TRUE(std::holds_alternative<RenderOptions>(parsed)) << "help";
    const RenderOptions& options = std::get<RenderOptions>(parsed);
    EXPECT_EQ(options.outerSize, c.size);
    EXPECT_EQ(options.frame, c.frame);
    EXPECT_EQ(options.passes, c.passes);
    EXPECT_EQ(options.output, "a.png");
  }
}

TEST(RenderOptionsTest, HelpIsRecognised) {
  EXPECT_TRUE(std::holds_alternative<RenderHelp>(ParseRenderArguments({"--help"})));
  // Help is recognised although --output, otherwise required, is absent.
  EXPECT_TRUE(std::holds_alternative<RenderHelp>(ParseRenderArguments({"--size", "1x1", "-h"})));
}

TEST(RenderOptionsTest, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mention;
  };
  // Several lists lack --output yet expect a complaint about --size, so a bad value is reported
  // ahead of a missing option. The width 2147483648 is one past the int range. The frame 5,0,5,0
  // uses up all 10 pixels of width, and two extents of 2147483647 add up to 4294967294, more than
  // a 32-bit int holds, but must still count as no client area. The literal before 2J is split
  // because a hexadecimal escape would take in the 2 as another digit.
  const Case cases[] = {
      {{"--output", "a.png"}, "--size WxH is required"},
      {{"--size", "696x480"}, "--output"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "696"}, "--size takes WxH"},
      {{"--size", "696x"}, "--size takes WxH"},
      {{"--size", "0x480", "--output", "a.png"}, "--size takes WxH"},
      {{"--size", "-5x480", "--output", "a.png"}, "--size takes WxH"},
      {{"--size", "+5x480", "--output", "a.png"}, "--size takes WxH"},
      {{"--size", "2147483648x480", "--output", "a.png"}, "--size takes WxH"},
      {{"--size", "696x480x2", "--output", "a.png"}, "--size takes WxH"},
      {{"--size", "10x10", "--frame", "1,2,3", "--output", "a.png"}, "--frame takes"},
      {{"--size", "10x10", "--frame", "1,2,3,4,5", "--output", "a.png"}, "--frame takes"},
      {{"--size", "10x10", "--frame", "1,-2,3,4", "--output", "a.png"}, "--frame takes"},
      {{"--size", "10x10", "--frame", "5,0,5,0", "--output", "a.png"}, "no client area"},
      {{"--size", "10x10", "--frame", "0,2147483647,0,2147483647", "--output", "a.png"},
       "no client area"},
      {{"--size", "10x10", "--passes", "-1", "--output", "a.png"}, "--passes takes"},
      {{"--size", "10x10", "--passes", "two", "--output", "a.png"}, "--passes takes"},
      {{"--size", "10x10", "--output", ""}, "--output needs a file name"},
      {{"--size", "10x10", "--colour", "red", "--output", "a.png"}, "unknown option '--colour'"},
      {{"output.png"}, "unknown option 'output.png'"},
      // What a message shows of an argument cannot drive the terminal.
      {{"--size", "1\x1b[31mx2", "--output", "a.png"}, "not '1\\x1b[31mx2'"},
      {{"--size", "1x1", "--frame", "0,0,0,0\nfake", "--output", "a.png"}, "not '0,0,0,0\\nfake'"},
      {{"--size", "1x1", "--passes",
        "\xc2\x9b"
        "2J",
        "--output", "a.png"},
       "not '\\xc2\\x9b2J'"},
      {{"--\x07"}, "unknown option '--\\x07'"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(
        {
          try {
            ParseRenderArguments(c.arguments);
          } catch (const UsageError& error) {
            const std::string problem = error.what();
            EXPECT_NE(problem.find(c.mention), std::string::npos) << problem;
            EXPECT_TRUE(problem.ends_with(" (see --help)")) << problem;
            // A raw line break would split the one-line message; the case ending in "fake" puts
            // one in its argument, and it must come out escaped.
            EXPECT_EQ(problem.find('\n'), std::string::npos);
            // Passes the exception on to EXPECT_THROW, which fails the case if nothing arrives.
            throw;
          }
        },
        UsageError)
        << c.mention;
  }
}

}  // namespace
