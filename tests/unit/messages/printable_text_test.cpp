// Text shown in a message: printable characters pass as they are, every
// control character, hidden bidirectional control and malformed UTF-8 byte
// comes out as an escape, and making text printable twice changes nothing.
#include "platform/messages/printable_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Pairs raw input bytes with the exact text expected back. The name also becomes the last part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct TextCase {
  const char* name;
  // Built from a plain literal, the string ends at the first NUL; a case with a NUL inside needs
  // the s suffix, as "a\0b\x7f"s does to keep all four bytes.
  std::string text;
  std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class PrintableTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PrintableTextTest, EscapesWhatATerminalWouldObey) {
  const TextCase& c = GetParam();
  EXPECT_EQ(PrintableText(c.text), c.shown);
  // Holds only while a backslash passes unescaped: a tab becomes a backslash and a t, and a second
  // call must not double that backslash.
  EXPECT_EQ(PrintableText(PrintableText(c.text)), c.shown);
}

using namespace std::string_literals;

// A hex escape takes in every hex digit after it, so literals are split where one follows: "\x9b"
// "31m" is four bytes, while "\x9b31m" would read 9b31 as one value. Raw strings spell the
// expected escapes out as visible characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTextTest,
    testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"PlainAscii", "--size 10x10 ~!@#$%^&*()'\"", "--size 10x10 ~!@#$%^&*()'\""},
        TextCase{"BackslashKept", R"(C:\x41\n)", R"(C:\x41\n)"},
        TextCase{"Utf8Kept",
                 "gr\xc3\xb6\xc3\x9f"
                 "e \xe2\x9c\x93 \xf0\x9f\x99\x82",
                 "gr\xc3\xb6\xc3\x9f"
                 "e \xe2\x9c\x93 \xf0\x9f\x99\x82"},
        TextCase{"LastCodePointsOfEachLength", "\x7e\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
                 "\x7e\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
        TextCase{"NamedControls", "a\tb\nc\rd", R"(a\tb\nc\rd)"},
        TextCase{"EscapeSequence", "x\x1b[2J\x1b]0;owned\x07", R"(x\x1b[2J\x1b]0;owned\x07)"},
        TextCase{"NulAndDelete", "a\0b\x7f"s, R"(a\x00b\x7f)"},
        TextCase{"C1ControlInUtf8",
                 "a\xc2\x9b"
                 "31m",
                 R"(a\xc2\x9b31m)"},
        TextCase{"FirstPrintableAfterC1", "\xc2\xa0", "\xc2\xa0"},
        TextCase{"LoneLatin1Control",
                 "a\x9b"
                 "31m",
                 R"(a\x9b31m)"},
        TextCase{"StrayContinuation", "\x80z", R"(\x80z)"},
        TextCase{"OverlongSlash", "\xc0\xaf", R"(\xc0\xaf)"},
        TextCase{"OverlongThreeBytes", "\xe0\x80\xaf", R"(\xe0\x80\xaf)"},
        TextCase{"Surrogate", "\xed\xa0\x80", R"(\xed\xa0\x80)"},
        TextCase{"AboveLastCodePoint", "\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
        TextCase{"CutShortAtTheEnd", "ok\xe2\x82", R"(ok\xe2\x82)"},
        TextCase{"CutShortBeforeAscii", "\xe2\x82z", R"(\xe2\x82z)"},
        TextCase{"RightToLeftOverride",
                 "a\xe2\x80\xae"
                 "cba",
                 R"(a\xe2\x80\xaecba)"},
        TextCase{"IsolatesAndMarks", "\xe2\x81\xa6\xe2\x80\x8f\xd8\x9c",
                 R"(\xe2\x81\xa6\xe2\x80\x8f\xd8\x9c)"}),
    [](const testing::TestParamInfo<TextCase>& param) { return param.param.name; });

}  // namespace
