// The handlers of the program's window and its published tables.
#include "app/Unit1.h"

#include <array>

#include "figure/drawing_pass.h"
#include "figure/geometry.h"

// Each timer tick draws one figure pass until Return stops the timer and closes the window; the
// tables pair the handlers and the timer with their names.
TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/) {
  // Reached through Form1, not this, so Form1 must be set before this handler runs.
  Form1->Canvas->Pen->Color = clBlack;
  MoveToCentre();
}

void TForm1::FormKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  if (Key == VK_RETURN) {
    Timer1->SetEnabled(false);
    Close();
  }
}

void TForm1::Timer1Timer(TObject* /*Sender*/) { DrawFigurePass(); }

std::span<const PublishedMethod<TForm1>> TForm1::PublishedMethods() {
  // Static because the returned span only refers to the array, which must outlive the call.
  static const std::array<PublishedMethod<TForm1>, 3> methods = {{
      {"Timer1Timer", &TForm1::Timer1Timer},
      {"FormKeyDown", &TForm1::FormKeyDown},
      {"FormCreate", &TForm1::FormCreate},
  }};
  return methods;
}

std::span<const PublishedField<TForm1>> TForm1::PublishedFields() {
  static const std::array<PublishedField<TForm1>, 1> fields = {{{"Timer1", &TForm1::Timer1}}};
  return fields;
}
