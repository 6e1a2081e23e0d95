// The pace and frame bookkeeping of PacedLineTarget.
#include "platform/pacing/paced_target.h"

#include <algorithm>
#include <cmath>

std::uint32_t PacedLineTarget::LinesPerFrame(const PaceSettings& settings) {
  // 900,000 lines a second at 30 frames a second (33,333 us) is 29,999.7:
  // rounded, so that a pass is a whole number of frames at the usual rates.
  const double lines = std::round(std::chrono::duration<double>(settings.frameInterval).count() *
                                  settings.linesPerSecond);
  return static_cast<std::uint32_t>(std::clamp(lines, 1.0, 1e9));
}

void PacedLineTarget::DrawLine(PixelPoint from, PixelPoint to, PenValue colour) {
  next_.DrawLine(from, to, colour);
  if (++linesInFrame_ == linesPerFrame_) EndFrame();
}

void PacedLineTarget::BeginHandler() {
  paceStart_ = environment_.Now();
  lastShown_ = *paceStart_;
  framesEnded_ = 0;
  linesInFrame_ = 0;
}

void PacedLineTarget::EndHandler() {
  if (paceStart_ && linesInFrame_ > 0) {
    // The lines after the last frame's end are shown when the pace reaches
    // the last of them, so a pass takes its full time.
    const auto due = *paceStart_ + TimeFor(framesEnded_ * linesPerFrame_ + linesInFrame_);
    if (environment_.Now() < due) {
      environment_.FinishFrame();
      environment_.SleepUntil(due);
    }
  }
  paceStart_.reset();
  linesInFrame_ = 0;
  environment_.PresentFrame();
}

void PacedLineTarget::EndFrame() {
  linesInFrame_ = 0;
  ++framesEnded_;
  // Every frame is finished at its end, shown or not: in a pass, that is
  // where the drawing surface's frame ends.
  environment_.FinishFrame();
  if (!paceStart_) {
    environment_.PresentFrame();
    return;
  }
  // One wait per frame, with the drawing done before it, keeps the work in
  // long runs that the caches stay warm for: a processor back from a wait
  // has lost much of them.
  const auto interval = settings_.frameInterval;
  const auto due = *paceStart_ + static_cast<std::int64_t>(framesEnded_) * interval;
  const auto now = environment_.Now();
  if (now < due) {
    environment_.SleepUntil(due);
    environment_.PresentFrame();
    lastShown_ = due;
  } else if (now - lastShown_ >= interval) {
    environment_.PresentFrame();
    lastShown_ = now;
  }
  // Otherwise late, and a frame was just shown: this one goes with the next.
}

PaceEnvironment::Clock::duration PacedLineTarget::TimeFor(std::uint64_t lines) const {
  return std::chrono::duration_cast<PaceEnvironment::Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(lines) / settings_.linesPerSecond));
}
