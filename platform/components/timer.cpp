// Tick bookkeeping for TTimer; see timer.h for the rules.
#include "platform/components/timer.h"

void TTimer::SetInterval(std::uint32_t milliseconds) {
  interval_ = milliseconds;
  if (due_) Arm(Clock::now());
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_ && due_) Arm(Clock::now());
}

void TTimer::Arm(Clock::time_point now) { due_ = now + std::chrono::milliseconds(interval_); }

std::optional<TTimer::Clock::time_point> TTimer::NextDue() const {
  if (!enabled_ || interval_ == 0 || !due_) return std::nullopt;
  return due_;
}

bool TTimer::TakeDueTick(Clock::time_point now) {
  const auto due = NextDue();
  if (!due || *due > now) return false;
  const auto period = std::chrono::milliseconds(interval_);
  // The next tick keeps the timer's rhythm; ticks that passed while this one
  // waited collapse into this one.
  Clock::time_point next = *due + period;
  while (next <= now) next += period;
  due_ = next;
  return true;
}
