// The switches' names, and a list of them read.
#include "platform/raster/raster_switches.h"

#include <array>
#include <utility>

namespace {

using Member = bool RasterSwitches::*;

// SwitchesOff() and SwitchNames() both walk this table, so a row's place sets its place in the
// list. The array size must match the rows: a spare entry would hold an empty name and a null
// member.
constexpr std::array<std::pair<std::string_view, Member>, 6> kSwitches{{
    {"held-lines", &RasterSwitches::heldLines},
    {"merging", &RasterSwitches::merging},
    {"lanes", &RasterSwitches::lanes},
    {"fetch-ahead", &RasterSwitches::fetchAhead},
    {"replay", &RasterSwitches::replay},
    {"memo", &RasterSwitches::trigonometryMemo},
}};

// Strips spaces only; a tab stays in the name, which then matches no switch.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// WindowSwitches() returns a reference to this, so a later set shows through references already
// held.
RasterSwitches windowSwitches;

}  // namespace

std::optional<RasterSwitches> SwitchesOff(std::string_view off) {
  RasterSwitches switches;
  // A trailing comma passes, but the empty name inside "lanes,,memo" matches no row.
  while (!Trimmed(off).empty()) {
    const std::size_t comma = off.find(',');
    const std::string_view name = Trimmed(off.substr(0, comma));
    // Without the npos case, npos + 1 would wrap to 0 and the last name would be read forever.
    off = comma == std::string_view::npos ? std::string_view{} : off.substr(comma + 1);
    bool known = false;
    for (const auto& [switchName, member] : kSwitches) {
      if (name == switchName) {
        switches.*member = false;
        known = true;
      }
    }
    if (!known) return std::nullopt;
  }
  return switches;
}

std::string SwitchNames() {
  std::string names;
  for (const auto& [name, member] : kSwitches) {
    if (!names.empty()) names += ',';
    names += name;
  }
  return names;
}

const RasterSwitches& WindowSwitches() { return windowSwitches; }

void SetWindowSwitches(const RasterSwitches& switches) { windowSwitches = switches; }
