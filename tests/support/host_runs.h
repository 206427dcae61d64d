// The whole host (RunHost) run over the scripted platform, with a counter
// that the test drives: its i-th read (0 is the frame clock's own) gives
// `reading(i)`. A loop still running after `readLimit` reads ends the
// process with a message, so that a script that never stops fails its test
// instead of hanging it. The platform's record is left for the test to read;
// it is not reset first, so input queued before the run is seen.
#pragma once

#include <cstdint>
#include <functional>

int RunHostWithCounter(std::int64_t frequency, std::function<std::int64_t(int read)> reading,
                       int readLimit = 1000000);

// Resets the platform and runs the host to its end on a counter that moves
// one millisecond per read; returns the exit status.
int RunHostToEnd();
