// The loop's waiting time.
#include "platform/pacing/event_wait.h"

#include <algorithm>
#include <limits>

int EventWaitMilliseconds(std::optional<std::chrono::steady_clock::time_point> due,
                          std::chrono::steady_clock::time_point now) {
  if (!due) return -1;
  if (*due <= now) return 0;
  // With 1.2 ms left this gives 2.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
  // Capped at about 24.8 days, since a longer wait could turn negative in the cast.
  return static_cast<int>(std::min<decltype(wait)>(wait, std::numeric_limits<int>::max()));
}
