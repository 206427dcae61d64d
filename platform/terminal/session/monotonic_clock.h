// The monotonic clock, which the performance counter reads too.
#pragma once

#include <cstdint>

// Nanoseconds of the monotonic clock. Async-signal-safe.
std::int64_t MonotonicNanoseconds();

// Sleeps until the monotonic clock reads `deadline` nanoseconds; at once
// when it has.
void SleepUntilNanoseconds(std::int64_t deadline);
