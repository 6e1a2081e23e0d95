// The timer component. It ticks every Interval milliseconds while Enabled,
// counted from the moment it was enabled. The timer only keeps the rhythm:
// the application that owns its window polls it and runs OnTimer, one
// handler call at a time; a tick that falls due while a handler runs is not
// queued twice, and missed ticks are not made up. The timing is kept against
// a clock the caller passes in, so the rules can be tested without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/components/component.h"
#include "platform/components/events.h"

class TTimer : public TComponent {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TTimer(TComponent* owner) : TComponent(owner) {}

  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t milliseconds);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

  // Starts counting from `now`: done when the timer is enabled while its
  // owner's settings are loaded, and on every later enable.
  void Arm(Clock::time_point now);

  // When the next tick falls due, or nothing while disabled or unarmed.
  std::optional<Clock::time_point> NextDue() const;

  // Whether a tick is due at `now`; if so it is taken, and the next one is
  // due at the first point of the timer's rhythm after `now`, so that one
  // falling due while the caller runs OnTimer is taken once, after it.
  bool TakeDueTick(Clock::time_point now);

 private:
  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  std::optional<Clock::time_point> due_;
};
