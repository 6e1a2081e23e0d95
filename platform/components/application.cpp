// The application object's start-up order, loop entry and error handling.
#include "platform/components/application.h"

#include <new>
#include <stdexcept>

#include "platform/messages/program_messages.h"

namespace {
// Holds the one application object and drives a window's life: Initialize must come first, then
// each form is built, and Run hands control to the window system's loop. The OnCreate and OnTimer
// handlers go through Invoke, so one that throws a standard exception is reported and control
// comes back. Both timer functions share a single walk over the forms' components, made afresh at
// each call.
TApplication theApplication;
}

TApplication* const Application = &theApplication;

void TApplication::Initialize(std::unique_ptr<WindowSystem> windowSystem) {
  windowSystem_ = std::move(windowSystem);
}

// A fault in the description throws before the form gets a host or can become the main window.
void TApplication::BuildForm(TForm& form, std::string_view description,
                             const FormBinding& binding) {
  if (!windowSystem_) throw std::logic_error("the application is not initialised");
  LoadForm(form, ParseFormDescription(description), binding, TTimer::Clock::now());
  form.AttachHost(&windowSystem_->CreateHost(form));
  // Closing the main window ends the application.
  form.SetClosedNotice([this](TForm& closed) {
    if (&closed == mainForm_) Terminate();
  });
  if (form.OnCreate) Invoke([&form] { form.OnCreate(&form); });
  if (mainForm_ == nullptr) mainForm_ = &form;
  if (form.Visible) form.Show();
}

void TApplication::Run() {
  if (!windowSystem_) throw std::logic_error("the application is not initialised");
  // A handler may have called Terminate() during start-up; the loop is then not entered.
  if (mainForm_ == nullptr || terminated_) return;
  windowSystem_->Run(*this);
}

void TApplication::Invoke(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  // What the library calls running out of memory says nothing to a reader.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    ReportProblem("not enough memory");
    return;
  }
  ReportProblem(error.what());
}

template <class Visit>
void TApplication::ForEachTimer(Visit visit) const {
  for (const auto& form : forms_) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (auto* timer = dynamic_cast<TTimer*>(form->Components(i))) {
        if (!visit(*timer)) return;
      }
    }
  }
}

std::optional<TTimer::Clock::time_point> TApplication::NextTimerDue() const {
  std::optional<TTimer::Clock::time_point> next;
  ForEachTimer([&next](const TTimer& timer) {
    const auto due = timer.NextDue();
    if (due && (!next || *due < *next)) next = due;
    return true;
  });
  return next;
}

bool TApplication::FireDueTimer(TTimer::Clock::time_point now) {
  TTimer* fired = nullptr;
  // The first due timer, by window and then by component, ends the walk, so later ones keep their
  // ticks.
  ForEachTimer([&fired, now](TTimer& timer) {
    if (timer.TakeDueTick(now)) fired = &timer;
    return fired == nullptr;
  });
  if (fired == nullptr) return false;
  // Called after the walk has ended, so a handler that creates a window does not change forms_
  // under a running loop.
  if (fired->OnTimer) Invoke([fired] { fired->OnTimer(fired); });
  return true;
}

void TApplication::Reset() {
  mainForm_ = nullptr;
  forms_.clear();
  windowSystem_.reset();
  terminated_ = false;
}
