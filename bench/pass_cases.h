// The benchmark's cases that run with any set of the engine's switches
// (platform/raster/raster_switches.h): a whole pass onto a drawing surface,
// and the pass's lines onto one, flushed once, at every frame, or at every
// frame with the rest of the frame spent asleep. pass_benchmark.cpp
// registers them with every switch on, and again with each one off.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "app/Unit1.h"
#include "figure/drawing_pass.h"
#include "figure/pass_shape.h"
#include "figure/polar_offsets.h"
#include "platform/pacing/paced_target.h"
#include "platform/raster/drawing_surface.h"
#include "platform/raster/line_target.h"
#include "platform/raster/raster_switches.h"

namespace pass_cases {

inline constexpr PixelSize kScreen{1920, 1080};
// What the window shows a frame, at kMostFramesASecond and its pace: 30,000
// lines, a pass of about a second.
inline constexpr auto kFrame = std::chrono::microseconds(
    static_cast<std::chrono::microseconds::rep>(1'000'000 / kMostFramesASecond));
inline constexpr auto kLinesPerFrame =
    static_cast<std::size_t>(kPassLinesPerSecond / kMostFramesASecond);

struct Line {
  PixelPoint from;
  PixelPoint to;
  PenValue colour;
  friend bool operator==(const Line&, const Line&) = default;
};

class Recorder : public LineTarget {
 public:
  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override {
    lines.push_back({from, to, colour});
  }
  std::vector<Line> lines;
};

class Counter : public LineTarget {
 public:
  void DrawLine(PixelPoint, PixelPoint to, PenValue) override { sum += to.x ^ to.y; }
  std::int64_t sum = 0;
};

// Form1 built headless, maximized to the screen, as the program has it.
class Window {
 public:
  Window();
  ~Window();
};

// Form1's timer handler: one pass of the program's own figure.
void Tick();

// The lines of `passes` passes of `pass` in a fresh window, in order.
std::vector<Line> RecordPasses(void (*pass)(), int passes);

// The lines of the program's second pass, in the colours it has; recorded
// once.
const std::vector<Line>& PassLines();

// The figure with or without its trigonometry memo, as `switches` say, for
// as long as it lives.
class FigureSwitched {
 public:
  explicit FigureSwitched(const RasterSwitches& switches) {
    figure::UseTrigonometryMemo(switches.trigonometryMemo);
  }
  ~FigureSwitched() { figure::UseTrigonometryMemo(true); }
  FigureSwitched(const FigureSwitched&) = delete;
  FigureSwitched& operator=(const FigureSwitched&) = delete;
};

// A whole pass onto a surface, which is flushed after it.
inline void WholePass(benchmark::State& state, RasterSwitches switches) {
  Window window;
  FigureSwitched figure(switches);
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLines, switches);
  Form1->Canvas->SetTarget(&surface);
  for (auto _ : state) {
    Tick();
    surface.Flush();
  }
}

// The same pass onto a target that draws nothing: its geometry alone.
inline void Geometry(benchmark::State& state, RasterSwitches switches) {
  Window window;
  FigureSwitched figure(switches);
  Counter counter;
  Form1->Canvas->SetTarget(&counter);
  for (auto _ : state) Tick();
  benchmark::DoNotOptimize(counter.sum);
}

inline void Lines(benchmark::State& state, RasterSwitches switches) {
  const std::vector<Line>& lines = PassLines();
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLines, switches);
  for (auto _ : state) {
    for (const Line& line : lines) surface.DrawLine(line.from, line.to, line.colour);
    surface.Flush();
  }
}

// PassLines() onto `surface` in frames of kLinesPerFrame lines, with
// `endFrame` called at each frame's end and, when `paced` is given, the rest
// of each frame spent asleep outside the timing: the wait is not the
// drawing's cost; what it leaves behind is. `showFrame`, when given, is
// called after the wait, as the window shows the frame then.
template <class EndFrame, class ShowFrame = void (*)()>
void DrawInFrames(
    DrawingSurface& surface, benchmark::State* paced, EndFrame endFrame,
    ShowFrame showFrame = [] {}) {
  const std::vector<Line>& lines = PassLines();
  auto frameEnd = paced != nullptr ? std::chrono::steady_clock::now() + kFrame
                                   : std::chrono::steady_clock::time_point{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    surface.DrawLine(lines[i].from, lines[i].to, lines[i].colour);
    if ((i + 1) % kLinesPerFrame == 0) {
      endFrame();
      if (paced != nullptr) {
        paced->PauseTiming();
        std::this_thread::sleep_until(frameEnd);
        frameEnd += kFrame;
        paced->ResumeTiming();
      }
      showFrame();
    }
  }
}

inline void LinesFlushedPerFrame(benchmark::State& state, RasterSwitches switches) {
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLines, switches);
  for (auto _ : state) {
    DrawInFrames(surface, nullptr, [&surface] { benchmark::DoNotOptimize(surface.TakeDamage()); });
    benchmark::DoNotOptimize(surface.TakeDamage());
  }
}

inline void LinesPacedPerFrame(benchmark::State& state, RasterSwitches switches) {
  DrawingSurface surface(kScreen.width, kScreen.height, DrawingSurface::kHeldLines, switches);
  for (auto _ : state) {
    DrawInFrames(surface, &state, [&surface] { benchmark::DoNotOptimize(surface.TakeDamage()); });
    benchmark::DoNotOptimize(surface.TakeDamage());
  }
}

// The picture a whole pass leaves on a surface with `switches`, the figure
// switched alike, after one pass before it (which fills the memo).
std::vector<std::uint32_t> PictureOf(const RasterSwitches& switches);

// Each repetition runs for at least half a second; the repetitions of all
// cases are interleaved at random (see main), so that a slow spell of the
// machine falls on every case alike rather than on whichever ran then.
inline benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* bench) {
  return bench->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

// The cases of the figure, a_whole_pass and b_geometry, with `suffix` after
// their names, with `switches`.
inline void RegisterFigureCases(const std::string& suffix, const RasterSwitches& switches) {
  Timed(benchmark::RegisterBenchmark(("a_whole_pass" + suffix).c_str(), WholePass, switches));
  Timed(benchmark::RegisterBenchmark(("b_geometry" + suffix).c_str(), Geometry, switches));
}

// The cases that run on a surface, a_whole_pass, c_lines,
// c2_lines_flushed_per_frame and c3_lines_paced_per_frame, likewise.
inline void RegisterSurfaceCases(const std::string& suffix, const RasterSwitches& switches) {
  Timed(benchmark::RegisterBenchmark(("a_whole_pass" + suffix).c_str(), WholePass, switches));
  Timed(benchmark::RegisterBenchmark(("c_lines" + suffix).c_str(), Lines, switches));
  Timed(benchmark::RegisterBenchmark(("c2_lines_flushed_per_frame" + suffix).c_str(),
                                     LinesFlushedPerFrame, switches));
  // A pass takes about a second of waiting: one per repetition.
  benchmark::RegisterBenchmark(("c3_lines_paced_per_frame" + suffix).c_str(), LinesPacedPerFrame,
                               switches)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace pass_cases
