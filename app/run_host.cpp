#include "app/run_host.h"

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "console/console.h"

int RunHost(const ScriptOptions& options, Pacing pacing) {
    Console console;
    ScriptHost scriptHost(console, options);
    FrameClock clock(kFramesPerSecond);
    if (!scriptHost.stop) {
        RunFrameLoop(console, scriptHost, clock, [] { return false; }, pacing);
    }
    return 0;
}
