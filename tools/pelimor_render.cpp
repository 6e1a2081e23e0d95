// pelimor-render: the program's window built headless from its own stored
// description, its start-up handler, N drawing passes, and the client area
// written as a PNG. The picture is the one the program shows after the same
// passes on a window of the same outer size and frame.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages/program_messages.h"
#include "platform/messages/usage_error.h"
#include "tools/png_writer.h"
#include "tools/render_options.h"

namespace {

// Exit statuses (see kRenderUsage).
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Said when memory runs out, with the size of the picture asked for: the
// client area (never empty; the options see to that).
std::string NotEnoughMemory(const RenderOptions& options) {
  const std::int64_t width =
      std::int64_t{options.outerSize.width} - options.frame.left - options.frame.right;
  const std::int64_t height =
      std::int64_t{options.outerSize.height} - options.frame.top - options.frame.bottom;
  return "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
         " picture";
}

// What is said of a failure: what it says, or, when memory ran out (or a
// picture was larger than memory can be addressed), the size asked for.
std::string Failure(const std::exception& error, const std::optional<RenderOptions>& options) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
                      dynamic_cast<const std::length_error*>(&error) != nullptr;
  if (!memory) return error.what();
  return options ? NotEnoughMemory(*options) : "not enough memory";
}

// The window, its passes and the picture written; what fails throws.
void Render(const RenderOptions& options) {
  Application->Initialize(std::make_unique<HeadlessWindowSystem>(options.outerSize, options.frame));
  Application->CreateForm(Form1);

  // The handler runs as the window's timer would run it, except that what
  // escapes it ends the run: a picture with a pass missing is no picture.
  const bool showProgress = isatty(STDERR_FILENO) != 0;
  for (std::int64_t pass = 1; pass <= options.passes; ++pass) {
    Form1->Timer1Timer(Form1->Timer1);
    if (showProgress)
      std::fprintf(stderr, "\rpass %lld of %lld", static_cast<long long>(pass),
                   static_cast<long long>(options.passes));
  }
  if (showProgress && options.passes > 0) std::fputc('\n', stderr);

  auto& host = static_cast<HeadlessWindowHost&>(*Form1->Host());
  DrawingSurface& surface = host.Surface();
  WritePng(options.output, surface.Pixels(), surface.Width(), surface.Height());
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pelimor-render");
  std::optional<RenderOptions> options;
  try {
    const RenderArguments parsed =
        ParseRenderArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<RenderHelp>(parsed)) {
      WriteStandardOutput(kRenderUsage);
      return 0;
    }
    options = std::get<RenderOptions>(parsed);
    Render(*options);
  } catch (const UsageError& error) {
    ReportProblem(error.what());
    return kBadArguments;
  } catch (const std::exception& error) {
    Application->Reset();
    ReportProblem(Failure(error, options));
    return kFailed;
  }
  Application->Reset();
  return 0;
}
