// pelimor-render: the program's window built headless from its own stored
// description, its start-up handler, N drawing passes, and the client area
// written as a PNG. The picture is the one the program shows after the same
// passes on a window of the same outer size and frame.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "tools/png_writer.h"
#include "tools/render_options.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pelimor-render: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const RenderArguments parsed =
      ParseRenderArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    return Fail(*problem + " (see --help)");
  }
  if (std::holds_alternative<RenderHelp>(parsed)) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  const RenderOptions& options = std::get<RenderOptions>(parsed);

  try {
    Application->Initialize(
        std::make_unique<HeadlessWindowSystem>(options.outerSize, options.frame));
    Application->CreateForm(Form1);
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 1;
  }

  const bool showProgress = isatty(STDERR_FILENO) != 0;
  for (std::int64_t pass = 1; pass <= options.passes; ++pass) {
    Application->Invoke([] { Form1->Timer1Timer(Form1->Timer1); });
    if (showProgress)
      std::fprintf(stderr, "\rpass %lld of %lld", static_cast<long long>(pass),
                   static_cast<long long>(options.passes));
  }
  if (showProgress && options.passes > 0) std::fputc('\n', stderr);

  auto& host = static_cast<HeadlessWindowHost&>(*Form1->Host());
  DrawingSurface& surface = host.Surface();
  const std::string problem =
      WritePng(options.output, surface.Pixels(), surface.Width(), surface.Height());
  Application->Reset();
  if (!problem.empty()) return Fail(problem);
  return 0;
}
