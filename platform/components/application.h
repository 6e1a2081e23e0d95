// The application object: it creates the windows from their classes and
// stored descriptions, runs the window system's message loop, delivers timer
// ticks, and catches what escapes a handler so that one failing handler does
// not end the program.
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/components/component.h"
#include "platform/components/events.h"
#include "platform/components/form.h"
#include "platform/components/form_loader.h"
#include "platform/components/timer.h"
#include "platform/components/window_system.h"

// A published component field of a form class: name -> member.
template <class Form>
struct PublishedField {
  std::string_view name;
  TTimer* Form::*timer;
};

class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}

  // Takes the window system every window of this run lives on.
  void Initialize(std::unique_ptr<WindowSystem> windowSystem);

  // Creates a window of class `Form`: allocates it, stores it in
  // `reference`, loads its stored description (which starts its timers), runs
  // its OnCreate handler, then shows it if its description says Visible. The
  // first window created is the main window.
  //
  // `Form` publishes: static std::string_view StoredDescription(),
  // static std::string_view ClassName(),
  // static std::span<const PublishedMethod<Form>> PublishedMethods(),
  // static std::span<const PublishedField<Form>> PublishedFields().
  template <class Form>
  void CreateForm(Form*& reference) {
    auto owned = std::make_unique<Form>(this);
    Form& form = *owned;
    reference = &form;
    forms_.push_back(std::move(owned));
    FormBinding binding;
    binding.className = Form::ClassName();
    binding.handler = [&form](std::string_view name) -> std::optional<BoundHandler> {
      const auto methods = Form::PublishedMethods();
      const auto it = std::find_if(methods.begin(), methods.end(),
                                   [name](const auto& entry) { return entry.name == name; });
      if (it == methods.end()) return std::nullopt;
      return Bind(form, *it);
    };
    binding.timerField = [&form](std::string_view name, TTimer* timer) {
      for (const PublishedField<Form>& field : Form::PublishedFields()) {
        if (field.name == name) {
          form.*(field.timer) = timer;
          return true;
        }
      }
      return false;
    };
    BuildForm(form, Form::StoredDescription(), binding);
  }

  // Runs the message loop until Terminate().
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }

  // Runs a handler; an exception escaping it is shown and the program goes on.
  void Invoke(const std::function<void()>& handler);
  void ShowException(const std::exception& error);

  // The timers of the application's windows, for the message loop.
  std::optional<TTimer::Clock::time_point> NextTimerDue() const;
  // Runs the OnTimer handler of at most one timer that is due; true if one
  // was.
  bool FireDueTimer(TTimer::Clock::time_point now);

  // Frees every window and the window system, and clears the terminated
  // flag: the state of a fresh run (used at exit and between tests).
  void Reset();

 private:
  void BuildForm(TForm& form, std::string_view description, const FormBinding& binding);

  // Every timer owned by one of the windows.
  template <class Visit>
  void ForEachTimer(Visit visit) const;

  // Declared in this order so that the windows go before the window system,
  // which owns their hosts.
  std::unique_ptr<WindowSystem> windowSystem_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* const Application;
