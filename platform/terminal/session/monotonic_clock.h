// The monotonic clock, which the performance counter reads too.
#pragma once

#include <cstdint>

// Nanoseconds of the monotonic clock. Async-signal-safe.
std::int64_t MonotonicNanoseconds();
