// The counter in the browser: its monotonic clock, in microseconds.
#pragma once

#include <cstdint>

constexpr double kCounterTicksPerMillisecond = 1000.0;

// The counter as it reads now, without waiting for a hidden page.
std::int64_t CounterNow();
