// How long the message loop may sleep waiting for events: until the next
// timer tick falls due, rounded up so that it never wakes just short of the
// tick and spins.
#pragma once

#include <chrono>
#include <optional>

// Milliseconds to wait at `now` for a tick due at `due`; -1 for "no tick,
// wait for an event however long", 0 for "due already".
int EventWaitMilliseconds(std::optional<std::chrono::steady_clock::time_point> due,
                          std::chrono::steady_clock::time_point now);
