// pelimor-bench: what a drawing pass costs at 1920 x 1080, against the peers
// a straightforward port would use, measured side by side in one run:
//
//   (a) whole pass      Timer1Timer onto the drawing surface, flushed
//   (b) geometry        the same pass onto a target that draws nothing
//   (c) lines           the pass's 900,000 recorded lines onto our surface
//   (c2) per frame      the same, the surface flushed and its damage taken
//                       every 30,000 lines, as the paced window does at 30
//                       frames a second
//   (c3) paced          the same, with the rest of each frame spent
//                       asleep, as the paced window spends it: what the
//                       drawing costs once the caches have cooled between
//                       frames
//   (e) literal trig    the pass's geometry with one sinl/cosl per value,
//                       the anchor computed for every ring
//   (f) replayed        (c3) on the window's surface, in a pass that repeats
//                       the one before: each frame painted from what the
//                       pass before learned
//   (f2) learning       the pass that learns, paced alike: the first at a
//                       size, which records and learns every other frame
//   (f3) learning more  the second, which learns the rest
//
// and the ratio (e)/(b), since absolute times drift on shared machines while
// ratios from one run hold. (The peer for the lines, SDL2's software
// renderer, went with SDL.)
//
// Then what each optimisation buys: the cases it does its work in again,
// with it switched off (platform/raster/raster_switches.h), each named after
// what is off (c_lines_without_lanes, ...) and interleaved with the rest;
// and for each, its time over the time with every switch on. Before any
// case, every set of switches is checked to leave the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "bench/pass_cases.h"
#include "figure/drawing_pass.h"
#include "figure/extended_math.h"
#include "figure/polar_offsets.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "platform/raster/drawing_surface.h"

using pass_cases::kScreen;
using pass_cases::Line;

namespace pass_cases {

Window::Window() {
  Application->Initialize(std::make_unique<HeadlessWindowSystem>(kScreen, TFrameExtents{}));
  Application->CreateForm(Form1);
}

Window::~Window() {
  Application->Reset();
  Form1 = nullptr;
}

void Tick() { Form1->Timer1Timer(nullptr); }

std::vector<Line> RecordPasses(void (*pass)(), int passes) {
  Window window;
  Recorder recorder;
  recorder.lines.reserve(kLinesPerPass * static_cast<std::size_t>(passes));
  Form1->Canvas->SetTarget(&recorder);
  for (int i = 0; i < passes; ++i) pass();
  return std::move(recorder.lines);
}

const std::vector<Line>& PassLines() {
  static const std::vector<Line> lines = [] {
    const std::vector<Line> both = RecordPasses(&Tick, 2);
    return std::vector<Line>(both.begin() + static_cast<std::ptrdiff_t>(kLinesPerPass), both.end());
  }();
  return lines;
}

std::vector<std::uint32_t> PictureOf(const RasterSwitches& switches) {
  Window window;
  FigureSwitched figure(switches);
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLines, switches);
  Form1->Canvas->SetTarget(&surface);
  Tick();
  Tick();
  const std::uint32_t* const pixels = surface.Pixels();
  return {pixels, pixels + static_cast<std::size_t>(kScreen.width) * kScreen.height};
}

}  // namespace pass_cases

namespace {

// The pass's geometry as a straightforward port computes it.
void LiteralLineToPolar(double radius, double angle) {
  const long double theta = figure::kTwoPi * angle / 360;
  const std::int32_t dy = figure::RoundToInt(radius * std::sin(theta));
  const std::int32_t dx = figure::RoundToInt(radius * std::cos(theta));
  Form1->Canvas->LineTo(Form1->Width() / 2 + dx, Form1->Height() / 2 + dy);
}

void LiteralGeometry(benchmark::State& state) {
  pass_cases::Window window;
  pass_cases::Counter counter;
  Form1->Canvas->SetTarget(&counter);
  constexpr double kRadii[] = {450, 300, 180, 100, 60};
  for (auto _ : state) {
    double a = 0;
    for (std::int32_t i = 1; i <= kStepsPerPass; ++i) {
      AdvancePenColour(i);
      for (int ring = 0; ring < 5; ++ring) {
        const std::int32_t cx = Form1->Width() / 2;
        const std::int32_t cy = Form1->Height() / 2;
        const std::int32_t ay = figure::RoundToInt(250 * std::sin(figure::kTwoPi * a / 180) + cy);
        const std::int32_t ax = figure::RoundToInt(250 * std::cos(figure::kTwoPi * a / 360) + cx);
        Form1->Canvas->MoveTo(ax, ay);
        const double first = static_cast<double>(static_cast<long double>(a) + 40 * ring);
        LiteralLineToPolar(kRadii[ring], first);
        for (int k = 1; k <= 5; ++k) {
          LiteralLineToPolar(kRadii[ring],
                             static_cast<double>(static_cast<long double>(first) + 72 * k));
        }
      }
      a = static_cast<double>(a + 0.05L);
      if (a > 1440) a = 0;
    }
  }
  benchmark::DoNotOptimize(counter.sum);
}

// Collects each case's CPU time per iteration, in milliseconds (every case's
// unit), for the ratios: the median of its repetitions when it has several,
// else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // CPU time: other work on the machine stretches wall time, not this.
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = run.GetAdjustedCPUTime();
      } else if (run.iterations > 0) {
        singles[name] = run.GetAdjustedCPUTime();
      }
    }
  }
  double Milliseconds(const std::string& name) const {
    for (const auto* found : {&medians, &singles}) {
      const auto it = found->find(name);
      if (it != found->end()) return it->second;
    }
    return 0;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, double> singles;
};

// The window's surface, told about passes as the window tells it: the
// pass's frames (pass_cases::DrawInFrames), each one finished at its end and
// its bands taken after the wait, when the window shows it.
void ReplayPass(DrawingSurface& surface, benchmark::State* paced) {
  std::vector<PixelRect> bands;
  surface.BeginPass();
  pass_cases::DrawInFrames(
      surface, paced, [&] { surface.Flush(); },
      [&] {
        surface.TakeDamageRects(bands);
        benchmark::DoNotOptimize(bands.data());
      });
  surface.EndPass();
}

void ReplayedPaced(benchmark::State& state, RasterSwitches switches) {
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLinesOnScreen,
                         switches);
  ReplayPass(surface, nullptr);  // recorded, half learned
  ReplayPass(surface, nullptr);  // the rest learned
  for (auto _ : state) ReplayPass(surface, &state);
  if (!switches.replay) return;
  if (surface.ReplayCounts()->framesReplayed != kLinesPerPass / pass_cases::kLinesPerFrame ||
      surface.ReplayCounts()->framesLearned != 0) {
    state.SkipWithError("the pass was not painted from what was learned");
  }
}

// The pixels of a replayed pass's frames, each frame's as the window shows
// it, with `switches`, after two passes: the same for every set.
std::vector<std::uint32_t> ReplayedFrames(const RasterSwitches& switches) {
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLinesOnScreen,
                         switches);
  for (int pass = 0; pass < 2; ++pass) ReplayPass(surface, nullptr);
  std::vector<std::uint32_t> frames;
  std::vector<PixelRect> bands;
  surface.BeginPass();
  pass_cases::DrawInFrames(
      surface, nullptr, [&] { surface.Flush(); },
      [&] {
        surface.TakeDamageRects(bands);
        const std::uint32_t* const pixels = surface.Pixels();
        // A few rows of each frame keep the check's memory small.
        for (std::int32_t y = 0; y < kScreen.height; y += 97) {
          frames.insert(frames.end(), pixels + static_cast<std::ptrdiff_t>(y) * kScreen.width,
                        pixels + static_cast<std::ptrdiff_t>(y + 1) * kScreen.width);
        }
      });
  surface.EndPass();
  return frames;
}

// The pass that learns: the first at a size (`learning` 0), which records
// and learns every other frame as it does, or the second (1), which learns
// the rest.
void LearningPaced(benchmark::State& state, int learning) {
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLinesOnScreen);
  std::size_t learned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    surface.Resize(kScreen.width, kScreen.height);  // forgets what was learned
    for (int pass = 0; pass < learning; ++pass) {
      ReplayPass(surface, nullptr);
      learned = surface.ReplayCounts()->framesLearned;
    }
    state.ResumeTiming();
    ReplayPass(surface, &state);
    learned += surface.ReplayCounts()->framesLearned;
  }
  // The first pass learns every other frame; with the second, every frame
  // is learned.
  const std::size_t frames = kLinesPerPass / pass_cases::kLinesPerFrame;
  if (learned != (learning == 0 ? (frames + 1) / 2 : frames)) {
    state.SkipWithError("the passes did not learn as they should");
  }
}

// Paced like (c3): a pass a repetition.
void RegisterReplayed(const std::string& suffix, const RasterSwitches& switches) {
  benchmark::RegisterBenchmark(("f_replayed_paced_per_frame" + suffix).c_str(), ReplayedPaced,
                               switches)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

// The cases that measure a piece's work: the figure's, (a) and (b); the
// surface's, (a) to (c3); a replayed pass's, (f).
enum Cases : unsigned { kFigure = 1, kSurface = 2, kReplayed = 4 };

// An optimisation, the switch that leaves it out, and the cases it is
// measured in.
struct Piece {
  const char* name;  // after "_without_" in its cases' names
  const char* what;
  bool RasterSwitches::*off;
  unsigned cases;
};
constexpr Piece kPieces[] = {
    {"held_lines", "held lines, painted band by band", &RasterSwitches::heldLines, kSurface},
    {"merging", "repeats merged into the line held", &RasterSwitches::merging, kSurface},
    {"lanes", "eight-lane spans", &RasterSwitches::lanes, kSurface},
    {"fetch_ahead", "the next band fetched ahead", &RasterSwitches::fetchAhead,
     kSurface | kReplayed},
    {"memo", "the trigonometry memo", &RasterSwitches::trigonometryMemo, kFigure},
    {"replay", "the pass replay", &RasterSwitches::replay, kReplayed},
};

RasterSwitches Without(const Piece& piece) {
  RasterSwitches switches;
  switches.*piece.off = false;
  return switches;
}

const bool registered = [] {
  using namespace pass_cases;
  RegisterSurfaceCases("", RasterSwitches{});
  Timed(benchmark::RegisterBenchmark("b_geometry", Geometry, RasterSwitches{}));
  Timed(benchmark::RegisterBenchmark("e_literal_geometry", LiteralGeometry));
  RegisterReplayed("", RasterSwitches{});
  for (const int learning : {0, 1}) {
    benchmark::RegisterBenchmark(
        learning == 0 ? "f2_learning_paced_per_frame" : "f3_learning_the_rest_paced_per_frame",
        LearningPaced, learning)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const Piece& piece : kPieces) {
    const std::string suffix = std::string("_without_") + piece.name;
    if (piece.cases & kFigure) RegisterFigureCases(suffix, Without(piece));
    if (piece.cases & kSurface) RegisterSurfaceCases(suffix, Without(piece));
    if (piece.cases & kReplayed) RegisterReplayed(suffix, Without(piece));
  }
  return true;
}();

// Whether every set of switches leaves the pixels that all of them on
// leave; names the first that does not.
bool SamePixelsWithEverySwitch() {
  const std::vector<std::uint32_t> whole = pass_cases::PictureOf(RasterSwitches{});
  const std::vector<std::uint32_t> replayed = ReplayedFrames(RasterSwitches{});
  for (const Piece& piece : kPieces) {
    if (pass_cases::PictureOf(Without(piece)) != whole ||
        ReplayedFrames(Without(piece)) != replayed) {
      std::fprintf(stderr, "pelimor-bench: without %s the pixels differ\n", piece.what);
      return false;
    }
  }
  return true;
}

// What each optimisation buys: each case's time without it over its time
// with it, from one run's medians.
void PrintPieces(const RatioReporter& reporter) {
  const char* const cases[] = {"a_whole_pass",
                               "b_geometry",
                               "c_lines",
                               "c2_lines_flushed_per_frame",
                               "c3_lines_paced_per_frame",
                               "f_replayed_paced_per_frame"};
  std::printf("\nwhat each piece buys, time without it / with it (medians):\n");
  std::printf("  %-36s %8s %8s %8s %8s %8s %8s\n", "piece", "(a)", "(b)", "(c)", "(c2)", "(c3)",
              "(f)");
  for (const Piece& piece : kPieces) {
    std::printf("  %-36s", piece.what);
    for (const char* name : cases) {
      const double with = reporter.Milliseconds(name);
      const double without = reporter.Milliseconds(std::string(name) + "_without_" + piece.name);
      if (with > 0 && without > 0) {
        std::printf(" %7.2fx", without / with);
      } else {
        std::printf(" %8s", "-");
      }
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Seven interleaved repetitions of every case unless the command line
  // says otherwise; its own flags come last and win.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=7";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleaving, aggregatesOnly});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  // A piece is worth measuring only if the pixels are the same without it.
  if (!SamePixelsWithEverySwitch()) return 1;
  RatioReporter reporter;
  // The paced case sleeps, and on a virtual machine whatever runs after a
  // spell of sleeping runs slow for a while: it comes last, on its own.
  const std::string filter = benchmark::GetBenchmarkFilter();
  if (filter.empty() || filter == "." || filter == "all") {
    benchmark::RunSpecifiedBenchmarks(&reporter, "^(a|b|c|c2|e)_");
    benchmark::RunSpecifiedBenchmarks(&reporter, "^(c3|f|f2|f3)_");
  } else {
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  const auto get = [&reporter](const char* name) { return reporter.Milliseconds(name); };
  const double a = get("a_whole_pass"), b = get("b_geometry"), c = get("c_lines"),
               e = get("e_literal_geometry");
  std::printf("\nper pass at %dx%d, medians: (a) %.1f ms  (b) %.2f ms  (c) %.1f ms  (e) %.1f ms\n",
              kScreen.width, kScreen.height, a, b, c, e);
  if (b > 0 && e > 0) {
    std::printf("geometry vs literal sinl/cosl    (e)/(b)       = %5.1fx  (target >= 20x)\n",
                e / b);
  }
  const double c2 = get("c2_lines_flushed_per_frame");
  if (c2 > 0) std::printf("lines flushed every frame (c2) %.1f ms\n", c2);
  const double c3 = get("c3_lines_paced_per_frame");
  if (c3 > 0 && c2 > 0) {
    std::printf("lines paced over a second (c3) %.1f ms: %.2f times (c2), the price of waiting\n",
                c3, c3 / c2);
  }
  const double f = get("f_replayed_paced_per_frame"), f2 = get("f2_learning_paced_per_frame");
  if (f > 0 && c3 > 0) {
    std::printf("a pass painted from what was learned (f) %.1f ms: %.2f times (c3)\n", f, f / c3);
  }
  const double f3 = get("f3_learning_the_rest_paced_per_frame");
  if (f2 > 0 && f3 > 0 && c3 > 0) {
    std::printf(
        "the passes that learn (f2) %.1f ms: %.2f times (c3), (f3) %.1f ms: %.2f times "
        "(c3)  (target <= 2x)\n",
        f2, f2 / c3, f3, f3 / c3);
  }
  PrintPieces(reporter);
  benchmark::Shutdown();
  return 0;
}
