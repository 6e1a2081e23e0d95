// Parser of form descriptions: line oriented, one property or object header
// per line, so that every fault can be reported with its line number.
#include "platform/components/form_description.h"

#include <cctype>
#include <charconv>
#include <optional>

// Turns description text into a tree of objects in one pass. ParseFormDescription takes a trimmed
// line at a time, keeps the objects not yet ended on a stack, and at its 'end' moves each one into
// its parent or, for the outermost, into the result. Property lines go to the innermost open
// object, their values through ParseValue. The first fault throws FormDescriptionError, whose
// message puts the line number in front, so no partial tree is returned.
FormDescriptionError::FormDescriptionError(int line, const std::string& message)
    : std::runtime_error("form description, line " + std::to_string(line) + ": " + message),
      line_(line) {}

namespace {

// The casts matter: std::isspace is undefined for a negative char, which a byte above 127 can be.
// A carriage return counts as space, so text with CR LF line ends parses too.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// `start` is true where a part of the name must begin, so with `dotted` set Font.Name passes while
// .Name, Font. and Font..Name fail.
bool IsIdentifier(std::string_view text, bool dotted) {
  if (text.empty()) return false;
  bool start = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.' && dotted && !start) {
      start = true;
      continue;
    }
    if (!(std::isalpha(u) || c == '_' || (!start && std::isdigit(u)))) return false;
    start = false;
  }
  return !start;
}

// Expects trimmed text; its first character alone picks the kind.
DescriptionValue ParseValue(std::string_view text, int line) {
  DescriptionValue value;
  if (text.empty()) throw FormDescriptionError(line, "missing value");
  if (text.front() == '\'') {
    value.kind = DescriptionValue::Kind::String;
    std::size_t i = 1;
    for (;;) {
      if (i >= text.size()) throw FormDescriptionError(line, "unterminated string");
      if (text[i] == '\'') {
        // A doubled quote is one quote of the text: 'it''s' gives it's.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          value.text += '\'';
          i += 2;
          continue;
        }
        if (i + 1 != text.size()) throw FormDescriptionError(line, "text after the closing quote");
        return value;
      }
      value.text += text[i++];
    }
  }
  if (text.front() == '[') {
    // Also refuses a lone [, whose last character is that bracket itself, so the substr below has
    // two brackets to drop.
    if (text.back() != ']') throw FormDescriptionError(line, "unterminated set");
    value.kind = DescriptionValue::Kind::Set;
    std::string_view body = Trim(text.substr(1, text.size() - 2));
    while (!body.empty()) {
      const std::size_t comma = body.find(',');
      const std::string_view member = Trim(body.substr(0, comma));
      if (!IsIdentifier(member, false)) throw FormDescriptionError(line, "malformed set member");
      value.members.emplace_back(member);
      if (comma == std::string_view::npos) break;
      body = body.substr(comma + 1);
      // Catches a trailing comma: for [a,] the rest is empty here, and the loop would otherwise
      // end as if the set were complete.
      if (Trim(body).empty()) throw FormDescriptionError(line, "malformed set member");
    }
    return value;
  }
  if (text.front() == '-' || std::isdigit(static_cast<unsigned char>(text.front()))) {
    value.kind = DescriptionValue::Kind::Integer;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value.integer);
    // Digits followed by anything else, as in 12px, stop short of the end; a number too big for 64
    // bits sets the error.
    if (error != std::errc() || end != text.data() + text.size())
      throw FormDescriptionError(line, "malformed number '" + std::string(text) + "'");
    return value;
  }
  if (!IsIdentifier(text, false))
    throw FormDescriptionError(line, "malformed value '" + std::string(text) + "'");
  value.kind = DescriptionValue::Kind::Identifier;
  value.text = text;
  return value;
}

// "object Name: TClass"
std::optional<DescriptionObject> ParseObjectHeader(std::string_view text, int line) {
  constexpr std::string_view keyword = "object ";
  // A line that is no header is not yet a fault: the caller goes on to try it as 'end' or a
  // property.
  if (!text.starts_with(keyword)) return std::nullopt;
  const std::string_view rest = Trim(text.substr(keyword.size()));
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos)
    throw FormDescriptionError(line, "expected 'object Name: TClass'");
  DescriptionObject object;
  object.name = Trim(rest.substr(0, colon));
  object.className = Trim(rest.substr(colon + 1));
  object.line = line;
  if (!IsIdentifier(object.name, false) || !IsIdentifier(object.className, false))
    throw FormDescriptionError(line, "expected 'object Name: TClass'");
  return object;
}

}  // namespace

DescriptionObject ParseFormDescription(std::string_view text) {
  std::vector<DescriptionObject> open;
  std::optional<DescriptionObject> root;
  int line = 0;
  while (!text.empty() || line == 0) {
    ++line;
    const std::size_t newline = text.find('\n');
    const std::string_view raw = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    const std::string_view content = Trim(raw);
    // Only a line that starts with // is a comment; after a value it would be read as part of the
    // value.
    if (content.empty() || content.starts_with("//")) {
      if (text.empty()) break;
      continue;
    }
    if (root) throw FormDescriptionError(line, "text after the end of the form");
    if (auto object = ParseObjectHeader(content, line)) {
      open.push_back(std::move(*object));
    } else if (content == "end") {
      if (open.empty()) throw FormDescriptionError(line, "'end' without an object");
      DescriptionObject done = std::move(open.back());
      open.pop_back();
      if (open.empty()) {
        root = std::move(done);
      } else {
        open.back().children.push_back(std::move(done));
      }
    } else {
      if (open.empty()) throw FormDescriptionError(line, "expected 'object Name: TClass'");
      // The first = splits the line, so a quoted value may hold more of them.
      const std::size_t equals = content.find('=');
      if (equals == std::string_view::npos)
        throw FormDescriptionError(line, "expected 'Name = value'");
      DescriptionProperty property;
      const std::string_view name = Trim(content.substr(0, equals));
      if (!IsIdentifier(name, true))
        throw FormDescriptionError(line, "malformed property name '" + std::string(name) + "'");
      property.name = name;
      property.value = ParseValue(Trim(content.substr(equals + 1)), line);
      property.line = line;
      open.back().properties.push_back(std::move(property));
    }
    if (text.empty()) break;
  }
  if (!open.empty())
    throw FormDescriptionError(line, "missing 'end' of object " + open.back().name);
  if (!root) throw FormDescriptionError(line, "no object in the description");
  return std::move(*root);
}
