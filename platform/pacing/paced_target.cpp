// The pace and frame bookkeeping of PacedLineTarget.
#include "platform/pacing/paced_target.h"

void PacedLineTarget::DrawLine(TPoint from, TPoint to, TColor colour) {
  next_.DrawLine(from, to, colour);
  if (++linesSinceStart_ >= linesDueAtNextFrame_) {
    FrameAhead();
  } else if (++linesSinceCheck_ >= settings_.linesPerCheck) {
    linesSinceCheck_ = 0;
    const auto now = environment_.Now();
    if (now >= nextFrame_) FrameOnTime(now);
  }
}

void PacedLineTarget::BeginHandler() {
  const auto now = environment_.Now();
  paceStart_ = now;
  nextFrame_ = now + settings_.frameInterval;
  linesSinceStart_ = 0;
  linesSinceCheck_ = 0;
  linesDueAtNextFrame_ = LinesDueAt(nextFrame_);
}

void PacedLineTarget::EndHandler() {
  if (paceStart_) {
    // The last frame's lines were drawn ahead too; they are shown when the
    // pace reaches the last of them, so a pass takes its full time.
    const auto due = *paceStart_ + TimeFor(linesSinceStart_);
    if (environment_.Now() < due) {
      environment_.FinishFrame();
      environment_.SleepUntil(due);
    }
  }
  paceStart_.reset();
  linesDueAtNextFrame_ = kNeverDue;
  environment_.PresentFrame();
}

void PacedLineTarget::FrameAhead() {
  // Everything the next frame shows is drawn: finish it, wait for the frame,
  // show it, and go on with the frame after. One wait per frame, with the
  // drawing done before it, keeps the work in long runs that the caches stay
  // warm for: a processor back from a wait has lost much of them.
  auto now = environment_.Now();
  if (now < nextFrame_) {
    environment_.FinishFrame();
    environment_.SleepUntil(nextFrame_);
    now = nextFrame_;
  }
  FrameOnTime(now);
}

void PacedLineTarget::FrameOnTime(PaceEnvironment::Clock::time_point now) {
  environment_.PresentFrame();
  linesSinceCheck_ = 0;
  // Frames keep their rhythm; one that is already late is not followed by
  // a burst of catch-up frames, but by the rhythm's first frame after now.
  // So the frames after it end at the very lines they end at in a pass that
  // was never late, which a drawing surface that learns from the last pass
  // (pass_replay.h) can go on painting from what it learned.
  nextFrame_ += settings_.frameInterval;
  if (nextFrame_ <= now) {
    const auto interval = settings_.frameInterval;
    nextFrame_ = interval > interval.zero()
                     ? nextFrame_ + ((now - nextFrame_) / interval + 1) * interval
                     : now;
  }
  linesDueAtNextFrame_ = paceStart_ ? LinesDueAt(nextFrame_) : kNeverDue;
}

PaceEnvironment::Clock::duration PacedLineTarget::TimeFor(std::uint64_t lines) const {
  return std::chrono::duration_cast<PaceEnvironment::Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(lines) / settings_.linesPerSecond));
}

std::uint64_t PacedLineTarget::LinesDueAt(PaceEnvironment::Clock::time_point when) const {
  const double seconds = std::chrono::duration<double>(when - *paceStart_).count();
  return static_cast<std::uint64_t>(seconds * settings_.linesPerSecond);
}
