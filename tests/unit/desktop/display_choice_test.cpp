// The choice of display: a host's window is an X window or nothing; the
// program's own window takes a Wayland compositor whose socket is there,
// then X11, then Wayland by name alone; PELIMOR_DISPLAY forces either; with
// no display to try, the error says why.
#include "platform/desktop/display_choice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Each row becomes a lookup over its own small map, which ChooseDisplay reads in place of the
// process environment, while a fixed set of paths stands in for the sockets on disk. A row with a
// display expects that value back; a row without one expects a std::runtime_error with exact text.
// Two further tests cover the pieces beneath the choice: SocketExists, run against real files in a
// temporary directory, and WaylandSocket, which only works out a path and is again fed from maps.
struct ChoiceCase {
  std::string name;
  bool forHostWindow;
  std::map<std::string, std::string> environment;
  std::optional<DesktopDisplay> display;
  // Read only when display is empty, so rows that expect a display leave it "". It holds just the
  // tail of the message, as the test puts "cannot open the display: " in front.
  std::string problem;  // when there is no display: why, as the error says it
};

class DisplayChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// Compositors listen at these paths, and nowhere else.
const std::set<std::string> kSockets = {"/run/user/1000/wayland-1", "/tmp/sway.sock"};

TEST_P(DisplayChoiceTest, FollowsTheOrder) {
  const ChoiceCase& c = GetParam();
  const auto choose = [&c] {
    return ChooseDisplay(
        c.forHostWindow,
        [&c](const char* name) -> const char* {
          // An absent name gives null, as getenv does, while a name set to "" gives a pointer to
          // an empty string, so rows can tell unset from empty. The pointer refers into the row's
          // map, which outlives the call.
          const auto found = c.environment.find(name);
          return found == c.environment.end() ? nullptr : found->second.c_str();
        },
        [](const std::string& path) { return kSockets.contains(path); });
  };
  if (c.display) {
    EXPECT_EQ(choose(), *c.display);
    return;
  }
  // EXPECT_THROW checks only the type, so the inner catch compares the text and then throws again.
  // Without the rethrow the macro would report that nothing was thrown.
  EXPECT_THROW(
      {
        try {
          choose();
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(std::string(error.what()), "cannot open the display: " + c.problem);
          throw;
        }
      },
      std::runtime_error);
}

const std::string kNeither = "neither DISPLAY nor WAYLAND_DISPLAY is set";
// Joined with kLive this gives /run/user/1000/wayland-1, which is in kSockets; joined with kStale
// it gives /run/user/1000/wayland-9, which is not.
const std::pair<std::string, std::string> kRuntime{"XDG_RUNTIME_DIR", "/run/user/1000"};
const std::pair<std::string, std::string> kLive{"WAYLAND_DISPLAY", "wayland-1"};
const std::pair<std::string, std::string> kStale{"WAYLAND_DISPLAY", "wayland-9"};
const std::pair<std::string, std::string> kX{"DISPLAY", ":0"};

// Some rows turn on one detail. In EmptyDisplayIsNone the name "w" has no runtime directory, so no
// socket can be found, yet Wayland is still chosen because DISPLAY is empty. ForcedNonsense shows
// that the forcing is matched by case: "X11" is an error even though DISPLAY is set.
// HostNeedsDisplay fails despite a live compositor. Row names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoiceTest,
    testing::Values(
        ChoiceCase{"X11", false, {kX}, DesktopDisplay::kX11, ""},
        ChoiceCase{"WaylandAlone", false, {kRuntime, kLive}, DesktopDisplay::kWayland, ""},
        ChoiceCase{"BothPrefersALiveCompositor",
                   false,
                   {kX, kRuntime, kLive},
                   DesktopDisplay::kWayland,
                   ""},
        ChoiceCase{"AbsoluteSocketPath",
                   false,
                   {kX, {"WAYLAND_DISPLAY", "/tmp/sway.sock"}},
                   DesktopDisplay::kWayland,
                   ""},
        ChoiceCase{"StaleCompositorFallsBackToX11",
                   false,
                   {kX, kRuntime, kStale},
                   DesktopDisplay::kX11,
                   ""},
        ChoiceCase{"NoRuntimeDirFallsBackToX11", false, {kX, kLive}, DesktopDisplay::kX11, ""},
        ChoiceCase{
            "StaleCompositorAloneIsTried", false, {kRuntime, kStale}, DesktopDisplay::kWayland, ""},
        ChoiceCase{"EmptyDisplayIsNone",
                   false,
                   {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "w"}},
                   DesktopDisplay::kWayland,
                   ""},
        ChoiceCase{"EmptyWaylandDisplayIsNone",
                   false,
                   {kX, kRuntime, {"WAYLAND_DISPLAY", ""}},
                   DesktopDisplay::kX11,
                   ""},
        ChoiceCase{"Neither", false, {}, std::nullopt, kNeither},
        ChoiceCase{
            "BothEmpty", false, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, std::nullopt, kNeither},
        ChoiceCase{"ForcedX11OverALiveCompositor",
                   false,
                   {{"PELIMOR_DISPLAY", "x11"}, kX, kRuntime, kLive},
                   DesktopDisplay::kX11,
                   ""},
        ChoiceCase{"ForcedX11WithoutDisplay",
                   false,
                   {{"PELIMOR_DISPLAY", "x11"}, kRuntime, kLive},
                   std::nullopt,
                   "PELIMOR_DISPLAY is x11 but DISPLAY is not set"},
        ChoiceCase{"ForcedWaylandOverX11",
                   false,
                   {{"PELIMOR_DISPLAY", "wayland"}, kX, kRuntime, kStale},
                   DesktopDisplay::kWayland,
                   ""},
        ChoiceCase{"ForcedWaylandWithNothingSet",
                   false,
                   {{"PELIMOR_DISPLAY", "wayland"}},
                   DesktopDisplay::kWayland,
                   ""},
        ChoiceCase{"ForcedNonsense",
                   false,
                   {{"PELIMOR_DISPLAY", "X11"}, kX},
                   std::nullopt,
                   "PELIMOR_DISPLAY is 'X11', not x11 or wayland"},
        ChoiceCase{
            "EmptyForcingIsNone", false, {{"PELIMOR_DISPLAY", ""}, kX}, DesktopDisplay::kX11, ""},
        ChoiceCase{"HostOnX11", true, {kX, kRuntime, kLive}, DesktopDisplay::kX11, ""},
        ChoiceCase{"HostIgnoresTheForcing",
                   true,
                   {{"PELIMOR_DISPLAY", "wayland"}, kX},
                   DesktopDisplay::kX11,
                   ""},
        ChoiceCase{
            "HostNeedsDisplay", true, {kRuntime, kLive}, std::nullopt, "DISPLAY is not set"}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

// The look at the file system: a listening socket is one; a plain file or
// nothing is not.
TEST(SocketExistsTest, TellsASocketFromAFileAndFromNothing) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, and the paths
  // below can be built only after the call.
  char directory[] = "/tmp/pelimor-socket-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string socketPath = std::string(directory) + "/wayland-0";
  const std::string filePath = std::string(directory) + "/file";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy adds no terminating zero. The address starts zeroed and the last byte is never written,
  // so the path stays terminated.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding is what creates the socket's file at the path.
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::FILE* file = std::fopen(filePath.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  EXPECT_TRUE(SocketExists(socketPath));
  EXPECT_FALSE(SocketExists(filePath));
  EXPECT_FALSE(SocketExists(std::string(directory) + "/absent"));

  // Closing the descriptor leaves the socket's file behind, and rmdir removes only an empty
  // directory, so both files are unlinked first.
  close(listener);
  unlink(socketPath.c_str());
  unlink(filePath.c_str());
  rmdir(directory);
}

// Where a client looks for the compositor, as libwayland does.
TEST(WaylandSocketTest, IsTheNameAsAPathOrInTheRuntimeDirectory) {
  const struct {
    std::map<std::string, std::string> environment;
    // Empty when no path can be formed: a relative name needs a runtime directory, and an empty
    // XDG_RUNTIME_DIR counts as none.
    std::optional<std::string> socket;
  } cases[] = {
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"WAYLAND_DISPLAY", "wayland-1"}},
       "/run/user/1000/wayland-1"},
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, "/run/user/1000/wayland-0"},  // the default name
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"WAYLAND_DISPLAY", ""}},
       "/run/user/1000/wayland-0"},
      {{{"WAYLAND_DISPLAY", "/tmp/sway.sock"}}, "/tmp/sway.sock"},  // a path needs no directory
      {{{"WAYLAND_DISPLAY", "wayland-1"}}, std::nullopt},
      {{{"XDG_RUNTIME_DIR", ""}, {"WAYLAND_DISPLAY", "wayland-1"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto socket = WaylandSocket([&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    // The rows have no names, so a failure prints the expected path to help find its row.
    EXPECT_EQ(socket, c.socket) << (c.socket ? *c.socket : "none");
  }
}

}  // namespace
