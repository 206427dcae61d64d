#include "app/run_host.h"

#include <cstdint>

#include "app/frame_clock.h"
#include "console/console.h"
#include "script/script_host.h"

namespace {

// The single-precision number nearest 0.02 s: the step and its threshold.
constexpr float kUpdateStep = 0.02f;
constexpr double kFramesPerSecond = 30.0;

void RunFrameLoop(Console& console, ScriptHost& scriptHost, FrameClock& clock) {
    float accumulator = 0.0f;
    for (;;) {
        const std::int64_t now = ReadCounter();
        const std::int64_t elapsedTicks = now - clock.lastSample;
        clock.lastSample = now;
        const float elapsedSeconds =
            static_cast<float>(static_cast<double>(elapsedTicks) * clock.secondsPerTick);
        accumulator = accumulator + elapsedSeconds;

        if (accumulator >= kUpdateStep) {
            console.PollInput();
            scriptHost.CallUpdate(kUpdateStep);
            accumulator = 0.0f;
        }
        if (now > clock.nextDraw) {
            scriptHost.CallDraw();
            console.Present();
            clock.nextDraw = now + clock.ticksPerFrame;
        }
        if (scriptHost.stop) {
            return;
        }
    }
}

}  // namespace

int RunHost() {
    Console console;
    ScriptHost scriptHost(console);
    FrameClock clock(kFramesPerSecond);
    if (!scriptHost.stop) {
        RunFrameLoop(console, scriptHost, clock);
    }
    return 0;
}
