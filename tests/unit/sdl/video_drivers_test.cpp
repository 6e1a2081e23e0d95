// Which video drivers are tried for which environment, and how the display
// is named in the message when none opens.
#include "platform/sdl/video_drivers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;

std::function<const char*(const char*)> Lookup(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

struct DriverCase {
  const char* name;
  Environment environment;
  std::optional<std::string> drivers;
  std::string problem;
  std::string named;
};

class DriverChoice : public testing::TestWithParam<DriverCase> {};

TEST_P(DriverChoice, FollowsTheEnvironment) {
  const DriverCase& c = GetParam();
  const VideoDriverChoice choice = ChooseVideoDrivers(Lookup(c.environment));
  EXPECT_EQ(choice.drivers, c.drivers);
  EXPECT_EQ(choice.problem, c.problem);
  EXPECT_EQ(DisplaysNamed(Lookup(c.environment)), c.named);
}

const std::string kNoDisplay = "neither DISPLAY nor WAYLAND_DISPLAY is set";

INSTANTIATE_TEST_SUITE_P(
    All, DriverChoice,
    testing::Values(DriverCase{"x11", {{"DISPLAY", ":3"}}, "x11", "", "DISPLAY=:3"},
                    DriverCase{"wayland",
                               {{"WAYLAND_DISPLAY", "wayland-1"}},
                               "wayland",
                               "",
                               "DISPLAY is not set, WAYLAND_DISPLAY=wayland-1"},
                    DriverCase{"both",
                               {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}},
                               "x11,wayland",
                               "",
                               "DISPLAY=:0, WAYLAND_DISPLAY=w"},
                    DriverCase{"neither", {}, std::nullopt, kNoDisplay, "DISPLAY is not set"},
                    DriverCase{"empty_values",
                               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                               std::nullopt,
                               kNoDisplay,
                               "DISPLAY is not set"},
                    // The user's own choice goes to SDL untouched, whatever it is.
                    DriverCase{"user_choice",
                               {{"SDL_VIDEODRIVER", "offscreen"}},
                               std::nullopt,
                               "",
                               "DISPLAY is not set"},
                    DriverCase{"user_choice_with_display",
                               {{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", ":1"}},
                               std::nullopt,
                               "",
                               "DISPLAY=:1"},
                    DriverCase{"empty_user_choice",
                               {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":1"}},
                               "x11",
                               "",
                               "DISPLAY=:1"}),
    [](const testing::TestParamInfo<DriverCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
