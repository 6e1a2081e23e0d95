// Parsing and loading of stored form descriptions, on a window class of the
// tests' own: the order of start-up, values of every kind, an exception in
// the create handler, and the faults that must stop start-up with the line
// they are on.
#include "platform/components/form_description.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/components/application.h"
#include "platform/components/form.h"
#include "platform/components/timer.h"
#include "tests/unit/support/headless_application.h"

namespace {

// A window class whose description each test supplies, recording the order
// in which start-up reaches it.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}
  // Stays null unless the description holds an object named Timer1, which reaches this member
  // through the PublishedFields table.
  TTimer* Timer1 = nullptr;
  std::vector<std::string> events;

  // Defined below the class because its body compares this with TestForm, which is declared only
  // after the class.
  void FormCreate(TObject*);
  void FormKeyDown(TObject*, Word&, TShiftState) { events.push_back("key"); }
  void Timer1Timer(TObject*) { events.push_back("tick"); }

  // Static because start-up reads it before a test has an instance to configure. Assign it before
  // each CreateForm; the text stays in place until the next assignment.
  static inline std::string description;
  // Also static, so it outlives the form: a test that sets it must clear it again, or later
  // FormCreate calls would throw too.
  static inline bool throwInCreate = false;
  static std::string_view ClassName() { return "TTestForm"; }
  // The view points into description itself, so assigning a new text invalidates views handed out
  // earlier.
  static std::string_view StoredDescription() { return description; }
  // Handler names in a description are matched against this table. FormKeyDown takes different
  // parameters from the other two, which is what the "wrong parameters" fault below relies on.
  static std::span<const PublishedMethod<TTestForm>> PublishedMethods() {
    // Static storage keeps the array alive after the return, since the span only refers to it.
    static const std::array<PublishedMethod<TTestForm>, 3> methods = {{
        {"FormCreate", &TTestForm::FormCreate},
        {"FormKeyDown", &TTestForm::FormKeyDown},
        {"Timer1Timer", &TTestForm::Timer1Timer},
    }};
    return methods;
  }
  // Timer1 is the only entry, so an otherwise valid TTimer object called Timer2 is refused as "not
  // a published field".
  static std::span<const PublishedField<TTestForm>> PublishedFields() {
    static const std::array<PublishedField<TTestForm>, 1> fields = {
        {{"Timer1", &TTestForm::Timer1}}};
    return fields;
  }
};

TTestForm* TestForm = nullptr;

void TTestForm::FormCreate(TObject* sender) {
  // Start-up order: the reference is set and the settings (timer included)
  // are loaded before this runs; the window is shown only afterwards.
  events.push_back(std::string("create") + (TestForm == this ? " ref" : "") +
                   (Timer1 != nullptr && Timer1->NextDue() ? " timer" : "") +
                   (sender == this ? " sender" : "") +
                   (HeadlessHost(*this).Shown() ? " shown" : ""));
  // Thrown after the event is recorded, so the record survives even when the handler fails.
  if (throwInCreate) throw std::runtime_error("boom in create");
}

class FormDescriptionTest : public HeadlessApplicationTest {
 protected:
  static std::string Form(const std::string& body) {
    return "object TestForm: TTestForm\n" + body + "end\n";
  }
};

TEST_F(FormDescriptionTest, StartUpOrderIsReferenceSettingsCreateThenShow) {
  TTestForm::description = Form(
      "  Visible = True\n  OnCreate = FormCreate\n"
      "  object Timer1: TTimer\n    Interval = 100\n    OnTimer = Timer1Timer\n  end\n");
  CreateForm(TestForm);
  // Exactly one event also shows that start-up itself delivers no tick. The assertion is fatal
  // because the next line indexes the vector.
  ASSERT_EQ(TestForm->events.size(), 1u);
  // The missing " shown" is part of the check: the window was still hidden when the handler ran.
  EXPECT_EQ(TestForm->events[0], "create ref timer sender");
  EXPECT_TRUE(HeadlessHost(*TestForm).Shown());
}

TEST_F(FormDescriptionTest, ValuesOfEveryKindAreRead) {
  TTestForm::description = Form(
      "  Caption = 'It''s here'\n  Width = -5\n  Font.Style = [fsBold, fsItalic]\n"
      "  Color = 255\n  // a comment line\n\n  WindowState = wsNormal\n");
  CreateForm(TestForm);
  EXPECT_EQ(TestForm->Caption, "It's here");
  EXPECT_EQ(TestForm->RestoredSize().width, -5);
  EXPECT_TRUE(TestForm->Font.Bold);
  EXPECT_TRUE(TestForm->Font.Italic);
  EXPECT_FALSE(TestForm->Font.Underline);
  EXPECT_EQ(TestForm->Color, 255);
  EXPECT_EQ(TestForm->WindowState, TWindowState::wsNormal);
}

TEST_F(FormDescriptionTest, FaultsNameTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string mention;
  };
  const Case cases[] = {
      {Form("  Colour = clBlack\n"), 2, "unknown property Colour"},
      {Form("  Width = wide\n"), 2, "expected a number"},
      {Form("  Width = 12x\n"), 2, "malformed number"},
      {Form("  Width = 99999999999\n"), 2, "out of range"},
      {Form("  Caption = 'open\n"), 2, "unterminated string"},
      {Form("  Visible = Yes\n"), 2, "True or False"},
      {Form("  WindowState = wsHuge\n"), 2, "window state"},
      {Form("  Font.Style = [fsBold\n"), 2, "unterminated set"},
      {Form("  Font.Style = [fsWide]\n"), 2, "unknown style"},
      {Form("  OnCreate = FormDestroy\n"), 2, "not a published handler"},
      {Form("  OnCreate = FormKeyDown\n"), 2, "wrong parameters"},
      {Form("  OnKeyDown = 'FormKeyDown'\n"), 2, "handler name"},
      {Form("  Caption\n"), 2, "expected 'Name = value'"},
      {Form("  object Timer2: TTimer\n  end\n"), 2, "not a published field"},
      {Form("  object Button1: TButton\n  end\n"), 2, "unknown component class"},
      {Form("  object Timer1: TTimer\n    Intervals = 5\n  end\n"), 3,
       "unknown property Intervals of TTimer"},
      {Form("  object Timer1: TTimer\n    Interval = -1\n  end\n"), 3, "out of range"},
      {"object TestForm: TOtherForm\nend\n", 1, "not of TTestForm"},
      {"object TestForm: TTestForm\n  Width = 5\n", 2, "missing 'end'"},
      {"Width = 5\n", 1, "expected 'object"},
      {"", 1, "no object"},
      {Form("") + "end\n", 3, "text after the end"},
  };
  for (const Case& c : cases) {
    TTestForm::description = c.text;
    try {
      CreateForm(TestForm);
      // Reached only when CreateForm returns normally. It records the failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FormDescriptionError& error) {
      EXPECT_EQ(error.Line(), c.line) << c.text;
      EXPECT_NE(std::string(error.what()).find(c.mention), std::string::npos)
          << error.what() << " should mention " << c.mention;
      EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.line)),
                std::string::npos);
    }
  }
}

TEST_F(FormDescriptionTest, AnExceptionInFormCreateIsShownAndTheWindowStillShown) {
  TTestForm::description = Form("  Visible = True\n  OnCreate = FormCreate\n");
  TTestForm::throwInCreate = true;
  // Capture must begin before CreateForm, because the handler runs, and its exception is reported,
  // inside that call.
  testing::internal::CaptureStderr();
  CreateForm(TestForm);
  const std::string shown = testing::internal::GetCapturedStderr();
  TTestForm::throwInCreate = false;
  EXPECT_NE(shown.find("boom in create"), std::string::npos);
  EXPECT_TRUE(HeadlessHost(*TestForm).Shown());
  EXPECT_FALSE(Application->Terminated());
}

}  // namespace
