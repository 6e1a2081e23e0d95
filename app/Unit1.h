// The program's one window: the class TForm1, its timer and its three
// handlers. Its settings come from its stored description (Unit1.description,
// compiled in), which also binds the handlers by name. That is why the names
// here are those of the description: TForm1, Form1, Timer1 and the handlers
// Timer1Timer, FormKeyDown and FormCreate are looked up by name when the
// window is built, and a different name would leave a handler unbound. Form1
// is program-wide because the figure draws on this one window and reaches it
// through Form1, never through a parameter.
#pragma once

#include <span>
#include <string_view>

#include "platform/components/application.h"
#include "platform/components/form.h"
#include "platform/components/timer.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* Owner) : TForm(Owner) {}

  TTimer* Timer1 = nullptr;

  void Timer1Timer(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormCreate(TObject* Sender);

  static std::string_view ClassName() { return "TForm1"; }
  static std::string_view StoredDescription();
  static std::span<const PublishedMethod<TForm1>> PublishedMethods();
  static std::span<const PublishedField<TForm1>> PublishedFields();
};

// The one window, set before it is built; the figure draws through it.
extern TForm1* Form1;
