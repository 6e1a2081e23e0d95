// A message line: the program's name first, then the message with its
// control characters escaped, on one line of standard error.
#include "platform/messages/program_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramMessagesTest, LinesStartWithTheProgramsName) {
  EXPECT_STREQ(ProgramName(), "pelimor");
  testing::internal::CaptureStderr();
  ReportProblem("cannot open the display: DISPLAY=:0\n\x1b[2Jfake line");
  SetProgramName("pelimor-render");
  ReportProblem("cannot write out.png: No space left on device");
  SetProgramName("pelimor");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pelimor: cannot open the display: DISPLAY=:0\\n\\x1b[2Jfake line\n"
            "pelimor-render: cannot write out.png: No space left on device\n");
}

}  // namespace
