// The pace and frame bookkeeping of PacedLineTarget.
#include "platform/sdl/paced_target.h"

void PacedLineTarget::DrawLine(TPoint from, TPoint to, TColor colour) {
  next_.DrawLine(from, to, colour);
  ++linesSinceStart_;
  if (++linesSinceCheck_ >= settings_.linesPerCheck) {
    linesSinceCheck_ = 0;
    Checkpoint();
  }
}

void PacedLineTarget::BeginHandler() {
  const auto now = environment_.Now();
  paceStart_ = now;
  nextFrame_ = now + settings_.frameInterval;
  linesSinceStart_ = 0;
  linesSinceCheck_ = 0;
}

void PacedLineTarget::EndHandler() {
  paceStart_.reset();
  environment_.PresentFrame();
}

void PacedLineTarget::Checkpoint() {
  auto now = environment_.Now();
  if (now >= nextFrame_) {
    environment_.PresentFrame();
    // Frames keep their rhythm; one that is already late is not followed by
    // a burst of catch-up frames.
    nextFrame_ += settings_.frameInterval;
    if (nextFrame_ <= now) nextFrame_ = now + settings_.frameInterval;
  }
  if (!paceStart_) return;
  const auto due =
      *paceStart_ +
      std::chrono::duration_cast<PaceEnvironment::Clock::duration>(std::chrono::duration<double>(
          static_cast<double>(linesSinceStart_) / settings_.linesPerSecond));
  if (now < due) environment_.SleepUntil(due);
}
