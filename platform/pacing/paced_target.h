// Pacing a drawing pass on screen. The figure draws its whole pass inside one
// timer handler, so without help the window would show nothing until the
// pass ended, and a fast machine would finish it in a blink. The paced target
// sits between the canvas and the drawing surface: it forwards every line,
// and once the lines due by the next frame are drawn it has them finished,
// waits for that frame and shows them. A machine too slow for the pace never
// waits: it looks at the clock every few thousand lines and shows what it has
// when a frame is due.
//
// It knows nothing of the screen: its environment supplies the clock, the
// sleeping and the presenting, so the rules can be checked without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/raster/line_target.h"

// A whole pass is 900,000 lines; at this pace it takes about a second.
inline constexpr double kPassLinesPerSecond = 900'000;

class PaceEnvironment {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~PaceEnvironment() = default;
  virtual Clock::time_point Now() = 0;
  virtual void SleepUntil(Clock::time_point when) = 0;
  // Completes the drawing of the lines so far without showing it, so that
  // the work is done before a wait rather than after it; what is best done
  // straight before the frame is shown (a window's surface writes a replayed
  // frame's pixels then) may be left to PresentFrame().
  virtual void FinishFrame() = 0;
  // Shows what has been drawn since the last frame.
  virtual void PresentFrame() = 0;
};

struct PaceSettings {
  double linesPerSecond = kPassLinesPerSecond;
  PaceEnvironment::Clock::duration frameInterval = std::chrono::microseconds(16'667);
  // Lines between two looks at the clock when behind the pace: about 2 ms of
  // drawing at the pace, short against a frame, long against the cost of
  // reading the clock.
  std::uint32_t linesPerCheck = 2048;
};

class PacedLineTarget final : public LineTarget {
 public:
  PacedLineTarget(LineTarget& next, PaceEnvironment& environment, PaceSettings settings = {})
      : next_(next), environment_(environment), settings_(settings) {}

  void DrawLine(TPoint from, TPoint to, TColor colour) override;

  // A handler starts: the pace counts from now. Lines drawn outside a
  // handler are shown at the frame rate but never waited for.
  void BeginHandler();
  // The handler has returned: what it drew is shown at once.
  void EndHandler();

  void SetFrameInterval(PaceEnvironment::Clock::duration interval) {
    settings_.frameInterval = interval;
  }

 private:
  void FrameAhead();
  void FrameOnTime(PaceEnvironment::Clock::time_point now);
  PaceEnvironment::Clock::duration TimeFor(std::uint64_t lines) const;
  std::uint64_t LinesDueAt(PaceEnvironment::Clock::time_point when) const;

  LineTarget& next_;
  PaceEnvironment& environment_;
  PaceSettings settings_;
  std::optional<PaceEnvironment::Clock::time_point> paceStart_;
  PaceEnvironment::Clock::time_point nextFrame_{};
  std::uint64_t linesSinceStart_ = 0;
  std::uint32_t linesSinceCheck_ = 0;
  // Outside a handler nothing is ever due, so nothing is waited for.
  static constexpr std::uint64_t kNeverDue = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t linesDueAtNextFrame_ = kNeverDue;
};
