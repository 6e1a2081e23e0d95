// TForm: stored settings, size, show/close and key dispatch.
#include "platform/components/form.h"

// Forwards showing, closing and key presses to the host and handlers, skipping whichever is not
// set.
TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() { canvas_.SetTarget(nullptr); }

void TForm::Show() {
  Visible = true;
  if (host_) host_->Show();
}

void TForm::Close() {
  if (host_) host_->Close();
  if (closedNotice_) closedNotice_(*this);
}

// The handler changes this function's own copy of the key; the caller sees nothing.
void TForm::KeyDown(Word key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::AttachHost(WindowHost* host) {
  host_ = host;
  canvas_.SetTarget(host_ ? host_->CanvasTarget() : nullptr);
}
