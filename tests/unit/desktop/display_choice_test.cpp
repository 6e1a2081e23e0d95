// The choice of display: a host's window is an X window or nothing; the
// program's own window prefers X11 and takes Wayland when only it is named.
#include "platform/desktop/display_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct ChoiceCase {
  std::string name;
  bool forHostWindow;
  std::map<std::string, std::string> environment;
  std::optional<DesktopDisplay> display;
  std::string problem;
};

class DisplayChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayChoiceTest, FollowsTheOrder) {
  const ChoiceCase& c = GetParam();
  const DisplayChoice choice = ChooseDisplay(c.forHostWindow, [&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(choice.display, c.display);
  EXPECT_EQ(choice.problem, c.problem);
}

const std::string kNeither = "neither DISPLAY nor WAYLAND_DISPLAY is set";

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoiceTest,
    testing::Values(
        ChoiceCase{"X11", false, {{"DISPLAY", ":0"}}, DesktopDisplay::kX11, ""},
        ChoiceCase{"WaylandAlone", false, {{"WAYLAND_DISPLAY", "wayland-0"}}, DesktopDisplay::kWayland, ""},
        ChoiceCase{"BothPrefersX11", false, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, DesktopDisplay::kX11, ""},
        ChoiceCase{"EmptyDisplayIsNone", false, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "w"}}, DesktopDisplay::kWayland, ""},
        ChoiceCase{"Neither", false, {}, std::nullopt, kNeither},
        ChoiceCase{"BothEmpty", false, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, std::nullopt, kNeither},
        ChoiceCase{"HostOnX11", true, {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "w"}}, DesktopDisplay::kX11, ""},
        ChoiceCase{"HostNeedsDisplay", true, {{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt, "DISPLAY is not set"}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

}  // namespace
