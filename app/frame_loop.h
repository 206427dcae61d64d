// The frame loop: a fixed update step, at most 30 draws a second, until the
// stop flag is set.
#pragma once

#include <cstdint>

#include "app/frame_clock.h"
#include "app/pass_wait.h"
#include "console/console.h"
#include "script/script_host.h"

// The single-precision number nearest 0.02 s: the step and its threshold.
constexpr float kUpdateStep = 0.02f;
constexpr double kFramesPerSecond = 30.0;

// Runs passes until the stop flag is set, or until `interrupted()`, asked
// after every Update, says true; returns whether it did. RunHost gives a
// function that always says false, so its loop is the plain one. The wait
// comes after the pass's arithmetic and touches none of it.
template <typename Interrupted>
bool RunFrameLoop(Console& console, ScriptHost& scriptHost, FrameClock& clock, Interrupted interrupted,
                  Pacing pacing = Pacing::Spin) {
    float accumulator = 0.0f;
    PassWait wait(clock);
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
            if (interrupted()) {
                return true;
            }
        }
        if (now > clock.nextDraw) {
            scriptHost.CallDraw();
            console.Present();
            clock.nextDraw = now + clock.ticksPerFrame;
        }
        if (scriptHost.stop) {
            return false;
        }
        if (pacing == Pacing::Wait) {
            wait.Between(now, NextPassDue(clock, accumulator));
        }
    }
}
