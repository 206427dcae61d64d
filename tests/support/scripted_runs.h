// Whole runs of the host (RunHost) over the scripted platform, on a counter
// that the test drives, and what the tests read of them afterwards. A loop
// still running after its limit of counter reads ends the process with a
// message, so that a script that never stops fails its test instead of
// hanging it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/pass_wait.h"
#include "platform/api/windows_console_api.h"

namespace scriptedruns {

// Resets the platform and runs the host to its end on a counter that moves
// one millisecond per read; returns the exit status.
int RunToEnd();

struct SteppedRun {
    int passes = 0;  // loop passes begun
    int exitStatus = -1;
};

// Runs the host on a counter that moves one update step per read, so that
// every pass of the frame loop runs one Update and every other pass one
// Draw and Present. `beforePass(pass)` runs as pass `pass` (from 1) reads
// the counter, before the pass polls: the place to queue its input. The
// platform is not reset first, so input queued before the run is seen.
SteppedRun RunStepped(const std::function<void(int pass)>& beforePass, int passLimit);

// One pass of the frame loop: the counter value it read and what it did,
// as "poll" (input drained), the script's debugger lines, "box <caption>:
// <text>" and "present" (the back buffer written and shown).
struct Pass {
    std::int64_t now;
    std::vector<std::string> events;
};

// A run told back as the passes of the frame loop: what each pass did, in
// order, and at which reading.
struct HostRun {
    int status = -1;
    // What ran before the clock existed, and the clock's own reading.
    std::vector<std::string> startUp;
    std::int64_t clockStart = 0;
    bool clockBuilt = false;
    std::vector<Pass> passes;
    // From "state closed" or the first screen buffer released on: "close
    // <n>" for the n-th buffer created (1-based), "mode put back" when the
    // console's input mode is set as it was found (another as "mode <n>")
    // and the script's lines.
    std::vector<std::string> shutdown;
};

// Runs the host whole, the platform reset first, with a counter of
// `frequency` ticks a second whose i-th read (0 is the clock's own) gives
// `reading(i)`.
HostRun RunWithCounter(std::int64_t frequency, std::function<std::int64_t(int read)> reading);

// The same with the loop that waits: `wait` answers each wait (see
// scripted::Platform::wait), and moves the counter on as it likes.
HostRun RunWaiting(std::int64_t frequency, std::function<std::int64_t(int read)> reading,
                   std::function<bool(std::int64_t deadline)> wait);

// The same with the i-th read giving readings[i]; past the list each read
// is one second after the one before, so a script that stops on its n-th
// Update ends soon.
HostRun RunWithReadings(std::int64_t frequency, const std::vector<std::int64_t>& readings);

// The events of each pass joined by ", ", the first `count` passes only.
std::vector<std::string> PassSummaries(const HostRun& run, std::size_t count);

// Lua lines for a start file that write "state closed" when the Lua state
// is closed (a userdata's finaliser); that line begins the shutdown.
extern const char kCloseProbe[];

// A start file whose Update writes "update" (or "update dt=<dt>" for any dt
// other than the step) and returns true on its `stopAt`-th call, and whose
// Draw writes "draw".
std::string CountingScript(int stopAt);

// The boxes shown so far, one "caption|text|type" line each.
std::string BoxesShown();

// The 25 rows of a presented picture as text: bytes below 128 as they are,
// every other code as '?'.
std::vector<std::string> PictureRows(const std::vector<CHAR_INFO>& cells);

}  // namespace scriptedruns
