// The stored description of a form: a small text that names the form's
// object, its class, its property values and the components it owns, e.g.
//
//   object Form1: TForm1
//     Caption = 'A window'
//     Width = 696
//     OnCreate = FormCreate
//     object Timer1: TTimer
//       Interval = 2000
//     end
//   end
//
// Values are integers, 'quoted strings' ('' stands for one quote),
// identifiers, or sets of identifiers in [brackets]. Names may be dotted
// (Font.Name). This file parses the text into a tree; form_loader.h applies
// the tree to a form.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct DescriptionValue {
  enum class Kind { Integer, String, Identifier, Set };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text;                  // string or identifier
  std::vector<std::string> members;  // set
};

struct DescriptionProperty {
  std::string name;
  DescriptionValue value;
  int line = 0;
};

struct DescriptionObject {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
};

// A fault in a description; what() names the line.
class FormDescriptionError : public std::runtime_error {
 public:
  FormDescriptionError(int line, const std::string& message);
  int Line() const { return line_; }

 private:
  int line_;
};

DescriptionObject ParseFormDescription(std::string_view text);
