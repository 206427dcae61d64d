// A platform stand-in for the script and frame-loop benchmarks: the console
// calls do nothing, the counter is the real monotonic clock. What these
// benchmarks time is then the host's own code and Lua, not a terminal.
#pragma once

#include <cstdint>

// What the frame loop did through the counter, for the idle-pass figures.
struct CounterLog {
    std::uint64_t reads;
    // AllocationCount() when the loop read the counter for the first and
    // for the latest time (the first read is the FrameClock's own).
    std::uint64_t allocationsAtFirstPass;
    std::uint64_t allocationsAtLatestRead;
    std::uint64_t presents;
};

// The log of this process; ResetCounterLog() starts a new one.
const CounterLog& LoggedCounter();
void ResetCounterLog();
