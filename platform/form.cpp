// TForm: stored settings, size, show/close and key dispatch.
#include "platform/form.h"

#include "platform/application.h"

TForm::TForm(TComponent* owner) : TComponent(owner) {}

// The canvas draws on a target that the host supplies, so it lets go of it before any member is
// destroyed.
TForm::~TForm() { canvas_.SetTarget(nullptr); }

void TForm::Show() {
  Visible = true;
  if (host_) host_->Show();
}

void TForm::Close() {
  if (host_) host_->Close();
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::KeyDown(Word key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::AttachHost(std::unique_ptr<WindowHost> host) {
  host_ = std::move(host);
  // Replacing host_ may have destroyed the old target, so the canvas is switched at once; without
  // a host it has none.
  canvas_.SetTarget(host_ ? host_->CanvasTarget() : nullptr);
}
