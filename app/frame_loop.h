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

// What a pass did, for a run that is kept: `notes.Stepped(now)` after the
// poll, `notes.Drawing(now)` before Draw and `notes.Presented()` after
// Present. These do nothing, and vanish from the loop.
struct NoPassNotes {
    void Stepped(std::int64_t) {}
    void Drawing(std::int64_t) {}
    void Presented() {}
};

// Runs passes until the stop flag is set, or until `interrupted()`, asked
// after every Update, says true; returns whether it did. RunHost gives a
// function that always says false, so its loop is the plain one. The wait
// comes after the pass's arithmetic and touches none of it.
template <typename Interrupted, typename PassNotes>
bool RunFrameLoop(Console& console, ScriptHost& scriptHost, FrameClock& clock, Interrupted interrupted,
                  PassNotes& notes, Pacing pacing = Pacing::Spin) {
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
            notes.Stepped(now);
            scriptHost.CallUpdate(kUpdateStep);
            accumulator = 0.0f;
            if (interrupted()) {
                return true;
            }
        }
        if (now > clock.nextDraw) {
            notes.Drawing(now);
            scriptHost.CallDraw();
            console.Present();
            notes.Presented();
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

template <typename Interrupted>
bool RunFrameLoop(Console& console, ScriptHost& scriptHost, FrameClock& clock, Interrupted interrupted,
                  Pacing pacing = Pacing::Spin) {
    NoPassNotes none;
    return RunFrameLoop(console, scriptHost, clock, interrupted, none, pacing);
}
