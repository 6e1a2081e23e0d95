// The program block: the application object takes the desktop window system,
// with the program's icon, builds the one window from its class and
// description, and runs until the window closes. With no arguments that is
// the program's own window, on Wayland or X11 as the session offers
// (platform/desktop/display_choice.h); with a screen saver host's options
// (see platform/saver/saver_options.h) the window is drawn in the host's;
// with --background or --overlay, on every output of a Wayland compositor.
//
// The running-program benchmark measures what each optimisation buys by
// naming those to leave out in PELIMOR_PIECES_OFF (platform/raster/
// raster_switches.h); the pixels are the same either way.
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Unit1.h"
#include "app/program_icon.h"
#include "figure/polar_offsets.h"
#include "platform/components/application.h"
#include "platform/desktop/desktop_window_system.h"
#include "platform/messages/program_messages.h"
#include "platform/messages/usage_error.h"
#include "platform/raster/raster_switches.h"
#include "platform/saver/end_signals.h"
#include "platform/saver/saver_options.h"

int main(int argc, char** argv) {
  // A host may end its saver a moment after starting it: from here on that
  // ends the program with status 0, never by the signal's default action.
  WatchEndSignals();
  try {
    const ProgramArguments parsed =
        ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc),
                              [](const char* name) -> const char* { return std::getenv(name); });
    if (std::holds_alternative<ProgramHelp>(parsed)) {
      WriteStandardOutput(kProgramUsage);
      return 0;
    }
    // Ended before there is anything to show.
    if (EndSignalled()) return 0;
    if (const char* off = std::getenv("PELIMOR_PIECES_OFF")) {
      const std::optional<RasterSwitches> switches = SwitchesOff(off);
      if (!switches)
        throw UsageError("PELIMOR_PIECES_OFF names a piece not among " + SwitchNames());
      SetWindowSwitches(*switches);
      figure::UseTrigonometryMemo(switches->trigonometryMemo);
    }
    const ProgramOptions& options = std::get<ProgramOptions>(parsed);
    Application->Initialize(CreateDesktopWindowSystem(kProgramIcon, options.host, options.layer));
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const UsageError& error) {
    ReportProblem(error.what());
    return 2;
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 1;
  }
  Application->Reset();
  return 0;
}
