// The program's window, Form1, as its stored description and its handlers
// make it: the settings the description gives, where FormCreate parks the
// pen, and FormKeyDown ending the program on Enter and on nothing else.
#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "tests/unit/raster/raster_printing.h"
#include "tests/unit/support/headless_application.h"

namespace {

// On an 800 x 600 screen whose windows have no frame.
using ProgramWindowTest = HeadlessApplicationTest;

TEST_F(ProgramWindowTest, TheProgramsOwnDescriptionGivesItsSettings) {
  CreateForm(Form1);
  EXPECT_EQ(Form1->Name, "Form1");
  EXPECT_EQ(Form1->Caption, "[Kiv]Pelimor Screensaver");
  EXPECT_EQ(Form1->Left, 211);
  EXPECT_EQ(Form1->Top, 152);
  EXPECT_EQ(Form1->RestoredSize(), (TSize{696, 480}));
  EXPECT_EQ(Form1->Color, clBlack);
  EXPECT_EQ(Form1->WindowState, TWindowState::wsMaximized);
  EXPECT_TRUE(Form1->Visible);
  EXPECT_EQ(Form1->Font.Name, "MS Sans Serif");
  EXPECT_EQ(Form1->Font.Height, -11);
  EXPECT_EQ(Form1->PixelsPerInch, 96);
  EXPECT_EQ(Form1->TextHeight, 13);
  EXPECT_FALSE(Form1->OldCreateOrder);
  ASSERT_NE(Form1->Timer1, nullptr);
  EXPECT_EQ(Form1->Timer1->Name, "Timer1");
  EXPECT_EQ(Form1->Timer1->Interval(), 2000u);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_TRUE(Form1->Timer1->OnTimer);
  EXPECT_TRUE(Form1->Timer1->NextDue().has_value());
  EXPECT_TRUE(Form1->OnCreate);
  EXPECT_TRUE(Form1->OnKeyDown);
  EXPECT_EQ(Application->MainForm(), Form1);
  // Shown maximized on the 800 x 600 screen.
  EXPECT_EQ(Form1->Width(), 800);
  EXPECT_EQ(Form1->Height(), 600);
}

TEST_F(ProgramWindowTest, FormCreateParksABlackPenAtTheCentreOfTheStoredSize) {
  CreateForm(Form1);
  EXPECT_EQ(Form1->Canvas->Pen->Color, clBlack);
  EXPECT_EQ(Form1->Canvas->PenPos(), (TPoint{348, 240}));
}

TEST_F(ProgramWindowTest, EnterClosesTheMainWindowAndStopsTheTimer) {
  struct Case {
    Word key;
    TShiftState shift;
    bool ends;
  };
  const Case cases[] = {
      {VK_RETURN, {}, true},
      {VK_RETURN, {true, false, false}, true},
      {VK_RETURN, {false, true, false}, true},
      {VK_RETURN, {false, false, true}, true},
      {VK_ESCAPE, {}, false},
      {VK_SPACE, {}, false},
      {'A', {}, false},
      {13 + 256, {}, false},
  };
  for (const Case& c : cases) {
    StartApplication({800, 600});
    CreateForm(Form1);
    Form1->KeyDown(c.key, c.shift);
    EXPECT_EQ(Application->Terminated(), c.ends) << "key " << c.key;
    EXPECT_EQ(Form1->Timer1->Enabled(), !c.ends) << "key " << c.key;
    EXPECT_EQ(HeadlessHost(*Form1).Shown(), !c.ends);
  }
}

}  // namespace
