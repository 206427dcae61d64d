// A platform stand-in whose calls do nothing and succeed, for the programs
// that time or fuzz the host's own code: the benchmarks and the fuzz
// targets. Input records come from a queue that a program may fill, the
// counter is the real monotonic clock, the debugger output keeps only the
// last two writes and a message box is written to stderr (in a benchmark or
// a fuzz target it is a fault of the script). Nothing grows from run to run.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/api/windows_console_api.h"

namespace null_platform {

// The records waiting for the Console, oldest first; empty unless the
// program puts some there.
std::deque<INPUT_RECORD>& Input();

// The text of the last two OutputDebugStringA calls, oldest first.
const std::string& DebugWrite(int which);
void ForgetDebugWrites();

// What the frame loop did through the counter, for the idle-pass figures.
struct CounterLog {
    std::uint64_t reads;
    // The sample (see ResetCounterLog) when the loop read the counter for
    // the first and for the latest time (the first read is the FrameClock's
    // own).
    std::uint64_t sampleAtFirstPass;
    std::uint64_t sampleAtLatestRead;
};

// The log since ResetCounterLog, which starts a new one; `sample`, when
// given, is read at every counter read (a benchmark's allocation count).
const CounterLog& LoggedCounter();
void ResetCounterLog(std::uint64_t (*sample)() = nullptr);

}  // namespace null_platform
