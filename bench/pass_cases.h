// The benchmark's cases that run on any build of the raster engine or of the
// figure: a whole pass onto a drawing surface, and the pass's lines onto
// one, flushed once, at every frame, or at every frame with the rest of the
// frame spent asleep. They are templates over the surface and the pass, so
// that the whole engine and each reduced one (platform/raster/
// raster_pieces.h, figure/figure_pieces.h) run exactly the same code:
// pass_benchmark.cpp registers them for the whole engine, and
// reduced_engine_cases.cpp and without_memo_cases.cpp for the reduced ones.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "app/Unit1.h"
#include "figure/pass_shape.h"
#include "platform/pacing/paced_target.h"
#include "platform/raster/line_target.h"

namespace pass_cases {

inline constexpr TSize kScreen{1920, 1080};
// What the window shows a frame at 60 frames a second, at its pace: 15,000
// lines, a pass of about a second.
inline constexpr std::chrono::microseconds kFrame(16'667);
inline constexpr auto kLinesPerFrame = static_cast<std::size_t>(kPassLinesPerSecond / 60);

struct Line {
  TPoint from;
  TPoint to;
  TColor colour;
  friend bool operator==(const Line&, const Line&) = default;
};

class Recorder : public LineTarget {
 public:
  void DrawLine(TPoint from, TPoint to, TColor colour) override {
    lines.push_back({from, to, colour});
  }
  std::vector<Line> lines;
};

class Counter : public LineTarget {
 public:
  void DrawLine(TPoint, TPoint to, TColor) override { sum += to.x ^ to.y; }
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

// The pixels that the whole engine leaves after PassLines() on a black
// surface of kScreen: a reduced engine must leave the same.
const std::vector<std::uint32_t>& WholeEnginePicture();

// Adds a check that a reduced build (named `build`) draws exactly what the
// whole one does; main runs every check before any case, and measures
// nothing when one fails.
void AddIdentityCheck(const std::string& build, bool (*same)());

// A whole pass, `pass`, onto a Surface, which is flushed after it.
template <class Surface, void (*kPass)()>
void WholePass(benchmark::State& state) {
  Window window;
  Surface surface(kScreen.width, kScreen.height);
  Form1->Canvas->SetTarget(&surface);
  for (auto _ : state) {
    kPass();
    surface.Flush();
  }
}

// The same pass onto a target that draws nothing: its geometry alone.
template <void (*kPass)()>
void Geometry(benchmark::State& state) {
  Window window;
  Counter counter;
  Form1->Canvas->SetTarget(&counter);
  for (auto _ : state) kPass();
  benchmark::DoNotOptimize(counter.sum);
}

template <class Surface>
void Lines(benchmark::State& state) {
  const std::vector<Line>& lines = PassLines();
  Surface surface(kScreen.width, kScreen.height);
  for (auto _ : state) {
    for (const Line& line : lines) surface.DrawLine(line.from, line.to, line.colour);
    surface.Flush();
  }
}

// PassLines() onto `surface` in frames of kLinesPerFrame lines, with
// `endFrame` called at each frame's end and, when `paced` is given, the rest
// of each 60 Hz frame spent asleep outside the timing: the wait is not the
// drawing's cost; what it leaves behind is. `showFrame`, when given, is
// called after the wait, as the window shows the frame then.
template <class Surface, class EndFrame, class ShowFrame = void (*)()>
void DrawInFrames(Surface& surface, benchmark::State* paced, EndFrame endFrame,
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

template <class Surface>
void LinesFlushedPerFrame(benchmark::State& state) {
  Surface surface(kScreen.width, kScreen.height);
  for (auto _ : state) {
    DrawInFrames(surface, nullptr, [&surface] { benchmark::DoNotOptimize(surface.TakeDamage()); });
    benchmark::DoNotOptimize(surface.TakeDamage());
  }
}

template <class Surface>
void LinesPacedPerFrame(benchmark::State& state) {
  Surface surface(kScreen.width, kScreen.height);
  for (auto _ : state) {
    DrawInFrames(surface, &state, [&surface] { benchmark::DoNotOptimize(surface.TakeDamage()); });
    benchmark::DoNotOptimize(surface.TakeDamage());
  }
}

// The picture a Surface leaves after PassLines().
template <class Surface>
std::vector<std::uint32_t> PictureOf() {
  Surface surface(kScreen.width, kScreen.height);
  for (const Line& line : PassLines()) surface.DrawLine(line.from, line.to, line.colour);
  const std::uint32_t* const pixels = surface.Pixels();
  return {pixels, pixels + static_cast<std::size_t>(kScreen.width) * kScreen.height};
}

template <class Surface>
bool PaintsAsTheWholeEngine() {
  return PictureOf<Surface>() == WholeEnginePicture();
}

// Each repetition runs for at least half a second; the repetitions of all
// cases are interleaved at random (see main), so that a slow spell of the
// machine falls on every case alike rather than on whichever ran then.
inline benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* bench) {
  return bench->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

// The cases that run on a surface, a_whole_pass, c_lines,
// c2_lines_flushed_per_frame and c3_lines_paced_per_frame, with `suffix`
// after their names.
template <class Surface>
void RegisterSurfaceCases(const std::string& suffix) {
  Timed(benchmark::RegisterBenchmark(("a_whole_pass" + suffix).c_str(), WholePass<Surface, &Tick>));
  Timed(benchmark::RegisterBenchmark(("c_lines" + suffix).c_str(), Lines<Surface>));
  Timed(benchmark::RegisterBenchmark(("c2_lines_flushed_per_frame" + suffix).c_str(),
                                     LinesFlushedPerFrame<Surface>));
  // A pass takes about a second of waiting: one per repetition.
  benchmark::RegisterBenchmark(("c3_lines_paced_per_frame" + suffix).c_str(),
                               LinesPacedPerFrame<Surface>)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace pass_cases
