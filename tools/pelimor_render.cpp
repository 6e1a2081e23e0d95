// pelimor-render: the program's window built headless from its own stored
// description, its start-up handler, N drawing passes, and the client area
// written as a PNG. The picture is the one the program shows after the same
// passes on a window of the same outer size and frame.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages/program_messages.h"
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

// The window, its passes and the picture written; the problem, if any.
std::string Render(const RenderOptions& options) {
  Application->Initialize(
      std::make_unique<HeadlessWindowSystem>(options.outerSize, options.frame));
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
  return WritePng(options.output, surface.Pixels(), surface.Width(), surface.Height());
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pelimor-render");
  const RenderArguments parsed =
      ParseRenderArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    ReportProblem(*problem + " (see --help)");
    return kBadArguments;
  }
  if (std::holds_alternative<RenderHelp>(parsed))
    return WriteStandardOutput(kRenderUsage) ? 0 : kFailed;
  const RenderOptions& options = std::get<RenderOptions>(parsed);

  std::string problem;
  try {
    problem = Render(options);
  } catch (const std::bad_alloc&) {
    problem = NotEnoughMemory(options);
  } catch (const std::length_error&) {
    // A picture larger than memory can be addressed.
    problem = NotEnoughMemory(options);
  } catch (const std::exception& error) {
    problem = error.what();
  }
  Application->Reset();
  if (problem.empty()) return 0;
  ReportProblem(problem);
  return kFailed;
}
