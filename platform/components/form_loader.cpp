// Property tables of the form and timer classes, and the loading order:
// every property and component first, then the timers start.
#include "platform/components/form_loader.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = DescriptionValue::Kind;

// Copies a parsed description into a form and its timers. LoadForm looks each property up in the
// table of FormProperties, whose setters read the value through checked converters such as Int32
// and Handler and store it; LoadTimer does the same for a timer with plain name comparisons. The
// converters report a mismatch through Fail, which throws with the property's line. Settings made
// before a fault are not undone, so a form whose load threw may be partly set.
[[noreturn]] void Fail(const DescriptionProperty& property, const std::string& what) {
  throw FormDescriptionError(property.line, what + " for " + property.name);
}

// The parser yields 64-bit numbers, so the range is tested before narrowing: 2147483647 passes,
// 2147483648 is refused instead of wrapping.
std::int32_t Int32(const DescriptionProperty& p) {
  if (p.value.kind != Kind::Integer) Fail(p, "expected a number");
  if (p.value.integer < std::numeric_limits<std::int32_t>::min() ||
      p.value.integer > std::numeric_limits<std::int32_t>::max())
    Fail(p, "number out of range");
  return static_cast<std::int32_t>(p.value.integer);
}

// Takes the whole unsigned range, up to 4294967295, and refuses negative numbers, which the cast
// would turn into large ones: -1 would become 4294967295.
std::uint32_t Uint32(const DescriptionProperty& p) {
  if (p.value.kind != Kind::Integer) Fail(p, "expected a number");
  if (p.value.integer < 0 || p.value.integer > std::numeric_limits<std::uint32_t>::max())
    Fail(p, "number out of range");
  return static_cast<std::uint32_t>(p.value.integer);
}

// Returns a reference into the description, good only as long as the property lives.
const std::string& String(const DescriptionProperty& p) {
  if (p.value.kind != Kind::String) Fail(p, "expected a 'string'");
  return p.value.text;
}

bool Boolean(const DescriptionProperty& p) {
  if (p.value.kind == Kind::Identifier && p.value.text == "True") return true;
  if (p.value.kind == Kind::Identifier && p.value.text == "False") return false;
  Fail(p, "expected True or False");
}

// A number goes through Int32, so it may be negative but not above 2147483647; a name must be one
// of the table's, spelled in the same case.
TColor Colour(const DescriptionProperty& p) {
  static const std::map<std::string, TColor, std::less<>> named = {
      {"clBlack", clBlack},
      {"clWindowText", clWindowText},
      {"clWhite", 0x00FFFFFF},
  };
  if (p.value.kind == Kind::Integer) return Int32(p);
  if (p.value.kind == Kind::Identifier) {
    if (const auto it = named.find(p.value.text); it != named.end()) return it->second;
  }
  Fail(p, "expected a colour");
}

// Tells two faults apart: no published method of that name, and one that exists with another
// event's parameters, such as a key handler given for OnCreate.
template <class Event>
Event Handler(const DescriptionProperty& p, const FormBinding& binding) {
  if (p.value.kind != Kind::Identifier) Fail(p, "expected a handler name");
  const std::optional<BoundHandler> handler = binding.handler(p.value.text);
  if (!handler)
    Fail(p,
         "'" + p.value.text + "' is not a published handler of " + std::string(binding.className));
  if (const Event* event = std::get_if<Event>(&*handler)) return *event;
  Fail(p, "'" + p.value.text + "' has the wrong parameters");
}

using FormSetter = std::function<void(TForm&, const DescriptionProperty&, const FormBinding&)>;

// Built once, at the first call, and shared by later ones. Setters run in the order of the
// description's lines, so a property given twice keeps its last value. A dotted key such as
// Font.Name is one plain string here.
const std::map<std::string, FormSetter, std::less<>>& FormProperties() {
  static const std::map<std::string, FormSetter, std::less<>> table = {
      {"Caption", [](TForm& f, const auto& p, const auto&) { f.Caption = String(p); }},
      {"Left", [](TForm& f, const auto& p, const auto&) { f.Left = Int32(p); }},
      {"Top", [](TForm& f, const auto& p, const auto&) { f.Top = Int32(p); }},
      {"Width", [](TForm& f, const auto& p, const auto&) { f.SetWidth(Int32(p)); }},
      {"Height", [](TForm& f, const auto& p, const auto&) { f.SetHeight(Int32(p)); }},
      {"Color", [](TForm& f, const auto& p, const auto&) { f.Color = Colour(p); }},
      {"WindowState",
       [](TForm& f, const DescriptionProperty& p, const auto&) {
         static const std::map<std::string, TWindowState, std::less<>> states = {
             {"wsNormal", TWindowState::wsNormal},
             {"wsMinimized", TWindowState::wsMinimized},
             {"wsMaximized", TWindowState::wsMaximized}};
         const auto it = states.find(p.value.text);
         // A quoted 'wsMaximized' is found in the map too, so the kind has to be tested as well;
         // `it` is used only after both tests.
         if (p.value.kind != Kind::Identifier || it == states.end())
           Fail(p, "expected a window state");
         f.WindowState = it->second;
       }},
      {"Visible", [](TForm& f, const auto& p, const auto&) { f.Visible = Boolean(p); }},
      {"Font.Name", [](TForm& f, const auto& p, const auto&) { f.Font.Name = String(p); }},
      {"Font.Height", [](TForm& f, const auto& p, const auto&) { f.Font.Height = Int32(p); }},
      {"Font.Color", [](TForm& f, const auto& p, const auto&) { f.Font.Color = Colour(p); }},
      {"Font.Charset",
       [](TForm& f, const DescriptionProperty& p, const auto&) {
         if (p.value.kind == Kind::Identifier && p.value.text == "DEFAULT_CHARSET") {
           f.Font.Charset = 1;
         } else {
           f.Font.Charset = Int32(p);
         }
       }},
      {"Font.Style",
       [](TForm& f, const DescriptionProperty& p, const auto&) {
         if (p.value.kind != Kind::Set) Fail(p, "expected a [set] of styles");
         // Works on a copy, so an unknown style throws with the form's font unchanged.
         TFont font = f.Font;
         // The set replaces the styles rather than adding to them: [fsItalic] after [fsBold]
         // leaves italic alone, and [] clears all four.
         font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
         for (const std::string& style : p.value.members) {
           if (style == "fsBold")
             font.Bold = true;
           else if (style == "fsItalic")
             font.Italic = true;
           else if (style == "fsUnderline")
             font.Underline = true;
           else if (style == "fsStrikeOut")
             font.StrikeOut = true;
           else
             Fail(p, "unknown style '" + style + "'");
         }
         f.Font = font;
       }},
      {"PixelsPerInch", [](TForm& f, const auto& p, const auto&) { f.PixelsPerInch = Int32(p); }},
      {"TextHeight", [](TForm& f, const auto& p, const auto&) { f.TextHeight = Int32(p); }},
      {"OldCreateOrder",
       [](TForm& f, const auto& p, const auto&) { f.OldCreateOrder = Boolean(p); }},
      {"OnCreate",
       [](TForm& f, const auto& p, const auto& b) { f.OnCreate = Handler<TNotifyEvent>(p, b); }},
      {"OnKeyDown",
       [](TForm& f, const auto& p, const auto& b) { f.OnKeyDown = Handler<TKeyEvent>(p, b); }},
  };
  return table;
}

// Does not arm the timer; LoadForm does that later, when the rest of the form is in place too.
void LoadTimer(TTimer& timer, const DescriptionObject& description, const FormBinding& binding) {
  for (const DescriptionProperty& p : description.properties) {
    if (p.name == "Interval") {
      timer.SetInterval(Uint32(p));
    } else if (p.name == "Enabled") {
      timer.SetEnabled(Boolean(p));
    } else if (p.name == "OnTimer") {
      timer.OnTimer = Handler<TNotifyEvent>(p, binding);
    } else if (p.name == "Left" || p.name == "Top") {
      Int32(p);  // a design-time position: checked, without effect at run time
    } else {
      throw FormDescriptionError(p.line, "unknown property " + p.name + " of TTimer");
    }
  }
}

}  // namespace

// The timers all get the same `now`, and only after every child has loaded, so a fault in a later
// child throws before a single timer is armed.
void LoadForm(TForm& form, const DescriptionObject& description, const FormBinding& binding,
              TTimer::Clock::time_point now) {
  // Tested before anything is written: a description of another class leaves the form as it was.
  if (description.className != binding.className)
    throw FormDescriptionError(description.line, "the description is of " + description.className +
                                                     ", not of " + std::string(binding.className));
  form.Name = description.name;
  for (const DescriptionProperty& p : description.properties) {
    const auto& table = FormProperties();
    const auto it = table.find(p.name);
    if (it == table.end())
      throw FormDescriptionError(
          p.line, "unknown property " + p.name + " of " + std::string(binding.className));
    it->second(form, p, binding);
  }
  std::vector<TTimer*> timers;
  for (const DescriptionObject& child : description.children) {
    if (child.className != "TTimer")
      throw FormDescriptionError(child.line, "unknown component class " + child.className);
    if (!child.children.empty())
      throw FormDescriptionError(child.children.front().line, "a TTimer owns no components");
    // The form owns the timer from here on, so the raw pointers in `timers` and in the published
    // field stay good while the form lives, and the form still frees it after a later throw.
    TTimer* timer = form.Adopt(std::make_unique<TTimer>(&form));
    timer->Name = child.name;
    LoadTimer(*timer, child, binding);
    if (!binding.timerField(child.name, timer))
      throw FormDescriptionError(child.line, child.name + " is not a published field of " +
                                                 std::string(binding.className));
    timers.push_back(timer);
  }
  // The timers tick from the moment the settings are in place.
  for (TTimer* timer : timers) timer->Arm(now);
}
