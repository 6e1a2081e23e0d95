// Pacing a drawing pass on screen. The figure draws its whole pass inside one
// timer handler, so without help the window would show nothing until the
// pass ended, and a fast machine would finish it in a blink. The paced target
// sits between the canvas and the drawing surface: it forwards every line,
// and ends a frame after every frame's worth of lines (30,000 at the
// windows' 30 frames a second), counted from the handler's start. A frame ends on its count, never
// on the clock, so every pass of the same lines ends its frames at the very
// same lines on any machine, fast or slow, idle or loaded; a drawing surface
// that learns from the last pass (pass_replay.h) relies on that.
//
// At a frame's end the clock decides only whether and when it is shown. A
// frame ready before its time is finished, waited for and shown then. A late
// one is shown at once, unless a frame was shown less than a frame interval
// ago: then it is finished and left for the next frame to show with its own
// lines, so a machine that falls behind shows whole frames of lines, two or
// more at a time, at most one a frame interval, and catches up on the
// rhythm of a pass that was never late.
//
// It knows nothing of the screen: its environment supplies the clock, the
// sleeping and the presenting, so the rules can be checked without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/raster/line_target.h"

// A whole pass is 900,000 lines; at this pace it takes about a second.
inline constexpr double kPassLinesPerSecond = 900'000;

// The windows show a frame at most this many times a second, every other
// refresh of a 60 Hz display (FrameIntervalFor(), desktop_window_host.h).
// What a frame costs the program, the display server and a compositor goes
// with the frames shown and the pixels they change, and two frames' lines
// shown at once change fewer pixels than two frames do (docs/performance.md
// has what it saves). A pass still takes about a second, in frames of
// twice the lines.
inline constexpr double kMostFramesASecond = 30;

class PaceEnvironment {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~PaceEnvironment() = default;
  virtual Clock::time_point Now() = 0;
  virtual void SleepUntil(Clock::time_point when) = 0;
  // Completes the drawing of the lines so far without showing it, so that
  // the work is done before a wait rather than after it. Called at every
  // frame's end, shown or not.
  virtual void FinishFrame() = 0;
  // Shows what has been drawn since the last frame shown.
  virtual void PresentFrame() = 0;
};

struct PaceSettings {
  double linesPerSecond = kPassLinesPerSecond;
  PaceEnvironment::Clock::duration frameInterval = std::chrono::microseconds(16'667);
};

class PacedLineTarget final : public LineTarget {
 public:
  PacedLineTarget(LineTarget& next, PaceEnvironment& environment, PaceSettings settings = {})
      : next_(next), environment_(environment), settings_(settings) {
    linesPerFrame_ = LinesPerFrame(settings_);
  }

  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override;

  // A handler starts: the pace and the frames' counts start from here.
  // Lines drawn outside a handler end frames by the same count, shown at
  // once, never waited for.
  void BeginHandler();
  // The handler has returned: what it drew is shown when the pace reaches
  // its last line.
  void EndHandler();

  void SetFrameInterval(PaceEnvironment::Clock::duration interval) {
    settings_.frameInterval = interval;
    linesPerFrame_ = LinesPerFrame(settings_);
  }
  // The lines of a frame at the current settings.
  std::uint32_t FrameLines() const { return linesPerFrame_; }

 private:
  static std::uint32_t LinesPerFrame(const PaceSettings& settings);
  void EndFrame();
  PaceEnvironment::Clock::duration TimeFor(std::uint64_t lines) const;

  LineTarget& next_;
  PaceEnvironment& environment_;
  PaceSettings settings_;
  std::uint32_t linesPerFrame_ = 1;
  std::optional<PaceEnvironment::Clock::time_point> paceStart_;
  // Frames ended since the handler began, and lines since the last one.
  std::uint64_t framesEnded_ = 0;
  std::uint32_t linesInFrame_ = 0;
  // When a frame was last shown (or the handler began).
  PaceEnvironment::Clock::time_point lastShown_{};
};
