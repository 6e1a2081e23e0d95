// The timer component. It ticks every Interval milliseconds while Enabled,
// counted from the moment it was enabled. Ticks are delivered by the
// application's loop, one handler call at a time; a tick that falls due while
// a handler runs is not queued twice, and missed ticks are not made up.
// The timing is kept against a clock the caller passes in, so the rules can be
// tested without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/component.h"
#include "platform/events.h"

class TTimer : public TComponent {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TTimer(TComponent* owner);
  ~TTimer() override;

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

  // Delivers the tick if one is due at `now`. The next one is due at the
  // first point of the timer's rhythm after `now`; one that falls due while
  // the handler runs is delivered once, after it.
  bool FireIfDue(Clock::time_point now);

 private:
  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  std::optional<Clock::time_point> due_;
};
