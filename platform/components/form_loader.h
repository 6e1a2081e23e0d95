// Applies a parsed description to a form: sets properties by name, creates
// the components it owns, binds handlers by name through the form class's
// published table, and finally sets the form's timers going. Any unknown
// property, malformed value or unpublished name is a FormDescriptionError
// naming the line.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/components/events.h"
#include "platform/components/form.h"
#include "platform/components/form_description.h"
#include "platform/components/timer.h"

struct FormBinding {
  std::string_view className;
  // The published handler of that name, bound to the form.
  std::function<std::optional<BoundHandler>(std::string_view name)> handler;
  // Stores `timer` in the published field of that name; false if none.
  std::function<bool(std::string_view name, TTimer* timer)> timerField;
};

void LoadForm(TForm& form, const DescriptionObject& description, const FormBinding& binding,
              TTimer::Clock::time_point now);
