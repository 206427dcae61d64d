// The loop that waits (gridhost --low-power) against the loop that spins,
// over a counter that moves a tick a read and waits that move it on: the
// same Updates and Draws at the same readings, within a millisecond, in a
// small part of the passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/pass_wait.h"
#include "tests/support/files.h"
#include "tests/support/host_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_platform.h"

namespace {

using hostrun::HostRun;

// The counter times of the passes that had `event`.
std::vector<std::int64_t> TimesOf(const HostRun& run, const std::string& event) {
    std::vector<std::int64_t> times;
    for (const hostrun::Pass& pass : run.passes) {
        if (std::find(pass.events.begin(), pass.events.end(), event) != pass.events.end()) {
            times.push_back(pass.now);
        }
    }
    return times;
}

// Each of `waited` within `tolerance` of its place in `spun`, or, `relative`,
// of the place that the one before it gives it there.
void ExpectWithin(const std::vector<std::int64_t>& waited, const std::vector<std::int64_t>& spun,
                  std::int64_t tolerance, bool relative, const char* what) {
    // The last pass may see a draw on one side only.
    ASSERT_LE(std::max(waited.size(), spun.size()) - std::min(waited.size(), spun.size()), 1u) << what;
    for (std::size_t i = 0; i < std::min(waited.size(), spun.size()); ++i) {
        const std::int64_t shift = relative && i > 0 ? waited[i - 1] - spun[i - 1] : 0;
        EXPECT_LE(std::llabs(waited[i] - spun[i] - shift), tolerance) << what << " " << i;
    }
}

TEST(WaitingLoop, StepsAndDrawsWhereTheSpinningLoopDoes) {
    // Microsecond ticks: a step is 20000 reads of a spinning loop.
    constexpr std::int64_t kFrequency = 1000000;
    constexpr std::int64_t kMillisecond = kFrequency / 1000;
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", hostrun::CountingScript(30));
    const HostRun spun = hostrun::RunWithCounter(kFrequency, [](int i) { return std::int64_t{i}; });

    struct Case {
        const char* name;
        // How late the n-th wait ends, in ticks; or, when negative, how
        // long before its deadline input ends it.
        std::int64_t (*end)(int n);
        // Some end later than the margin kept for them: what follows a
        // late one comes that much later.
        bool late;
    };
    const Case cases[] = {
        {"waits that end at their deadline", [](int) -> std::int64_t { return 0; }, false},
        {"waits that end up to 0.15 ms late", [](int n) -> std::int64_t { return n * 71 % 151; }, false},
        {"every tenth wait 0.6 ms late", [](int n) -> std::int64_t { return n % 10 == 9 ? 600 : 30; }, true},
        {"input ending waits early",
         [](int n) -> std::int64_t { return n % 3 == 0 ? -(n * 997 % 7000) - 1 : 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 0;
        int waits = 0;
        const HostRun waited = hostrun::RunWaiting(
            kFrequency, [&now](int) { return now++; },
            [&now, &waits, &c](std::int64_t deadline) {
                const std::int64_t end = c.end(waits++);
                if (end < 0) {
                    now = std::max(now, deadline + end);
                    return true;
                }
                now = std::max(now, deadline + end);
                return false;
            });
        EXPECT_EQ(waited.status, 0);
        ExpectWithin(TimesOf(waited, "update"), TimesOf(spun, "update"), kMillisecond, c.late, "update");
        ExpectWithin(TimesOf(waited, "present"), TimesOf(spun, "present"), kMillisecond, c.late, "present");
        // Each Update right after the poll for it, as before.
        EXPECT_EQ(TimesOf(waited, "poll"), TimesOf(waited, "update"));
        EXPECT_GT(waits, 30);
        EXPECT_LT(waited.passes.size() * 20, spun.passes.size());
    }
}

TEST(WaitingLoop, TheDueReadingIsTheFirstThatStepsOrDraws) {
    // The loop's own arithmetic decides: the pass at the due reading steps
    // or draws, the one a tick before does neither. Counters from coarse to
    // finer than a float can tell apart at 0.02 s.
    const std::int64_t frequencies[] = {1000, 32768, 3579545, 10000000, 1000000000, 4000000000000000000};
    const float accumulators[] = {0.0f, 0.0001f, 0.0125f, 0.0199999f, 0.019999998f};
    for (const std::int64_t frequency : frequencies) {
        for (const float accumulator : accumulators) {
            SCOPED_TRACE(testing::Message() << frequency << " Hz, accumulator " << accumulator);
            scripted::Reset();
            scripted::Recorded().frequency = frequency;
            scripted::Recorded().counter = [] { return std::int64_t{12345}; };
            FrameClock clock(kFramesPerSecond);
            // A draw far off, so that the step decides; then one close.
            clock.nextDraw = clock.lastSample + frequency;
            const std::int64_t due = NextPassDue(clock, accumulator);
            const auto steps = [&](std::int64_t reading) {
                const float elapsed = static_cast<float>(
                    static_cast<double>(reading - clock.lastSample) * clock.secondsPerTick);
                return accumulator + elapsed >= kUpdateStep;
            };
            EXPECT_TRUE(steps(due));
            EXPECT_FALSE(steps(due - 1));
            clock.nextDraw = clock.lastSample + 3;
            EXPECT_EQ(NextPassDue(clock, accumulator), std::min(due, clock.lastSample + 4));
        }
    }
}

TEST(WaitingLoop, ACounterWithoutAFrequencyIsNotWaitedOn) {
    scripted::Reset();
    scripted::Recorded().frequency = 0;
    scripted::Recorded().counter = [] { return std::int64_t{500}; };
    FrameClock clock(kFramesPerSecond);
    EXPECT_EQ(NextPassDue(clock, 0.0f), clock.lastSample);
}

}  // namespace
