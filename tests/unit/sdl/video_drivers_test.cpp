// Which video drivers are tried for which environment, and how the display
// is named in the message when none opens.
#include "platform/sdl/video_drivers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;

// Wraps the map as a getenv-like function. It holds the map by reference, so the map must outlive
// it; here that is the test parameter, which lasts for the whole test. A temporary map kept past
// its statement would leave the function dangling.
std::function<const char*(const char*)> Lookup(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    // An empty value is handed on as an empty string, not as nullptr, so treating the two alike is
    // left to the code under test.
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

// One environment and the three answers it must give: the driver list, the problem text and the
// display names for the error message. Empty drivers mean the choice is left to SDL.
struct DriverCase {
  const char* name;
  Environment environment;
  std::optional<std::string> drivers;
  std::string problem;
  std::string named;
};

void PrintTo(const DriverCase& c, std::ostream* out) {
  *out << c.name << ": environment {";
  // Values are quoted so that a variable set to nothing shows as '' in the output.
  for (const auto& [name, value] : c.environment) *out << " " << name << "='" << value << "'";
  *out << " } tries " << (c.drivers ? "'" + *c.drivers + "'" : "SDL's own choice") << ", problem '"
       << c.problem << "', names '" << c.named << "'";
}

class DriverChoice : public testing::TestWithParam<DriverCase> {};

// Asks both functions about the same environment, since the display names have to fit the choice
// they explain. The problem is compared even when it should be empty, so an unwanted complaint
// fails too.
TEST_P(DriverChoice, FollowsTheEnvironment) {
  const DriverCase& c = GetParam();
  const VideoDriverChoice choice = ChooseVideoDrivers(Lookup(c.environment));
  EXPECT_EQ(choice.drivers, c.drivers);
  EXPECT_EQ(choice.problem, c.problem);
  EXPECT_EQ(DisplaysNamed(Lookup(c.environment)), c.named);
}

// Shared by the rows with unset and with empty variables, which must give the same message.
const std::string kNoDisplay = "neither DISPLAY nor WAYLAND_DISPLAY is set";

// With both displays set, x11 comes before wayland in the list. A non-empty SDL_VIDEODRIVER leaves
// the drivers empty and raises no problem, even without a display; an empty one counts as unset.
// Drivers are also empty when no display is set, so there only the problem text tells the two
// apart. The names always cover DISPLAY, but WAYLAND_DISPLAY only when it has a value.
INSTANTIATE_TEST_SUITE_P(
    All, DriverChoice,
    testing::Values(DriverCase{"X11", {{"DISPLAY", ":3"}}, "x11", "", "DISPLAY=:3"},
                    DriverCase{"Wayland",
                               {{"WAYLAND_DISPLAY", "wayland-1"}},
                               "wayland",
                               "",
                               "DISPLAY is not set, WAYLAND_DISPLAY=wayland-1"},
                    DriverCase{"Both",
                               {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}},
                               "x11,wayland",
                               "",
                               "DISPLAY=:0, WAYLAND_DISPLAY=w"},
                    DriverCase{"Neither", {}, std::nullopt, kNoDisplay, "DISPLAY is not set"},
                    DriverCase{"EmptyValues",
                               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                               std::nullopt,
                               kNoDisplay,
                               "DISPLAY is not set"},
                    // The user's own choice goes to SDL untouched, whatever it is.
                    DriverCase{"UserChoice",
                               {{"SDL_VIDEODRIVER", "offscreen"}},
                               std::nullopt,
                               "",
                               "DISPLAY is not set"},
                    DriverCase{"UserChoiceWithDisplay",
                               {{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", ":1"}},
                               std::nullopt,
                               "",
                               "DISPLAY=:1"},
                    DriverCase{"EmptyUserChoice",
                               {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":1"}},
                               "x11",
                               "",
                               "DISPLAY=:1"}),
    [](const testing::TestParamInfo<DriverCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
