// The frame loop whole, over a counter whose every reading the test gives:
// when a pass steps, when it draws, what Update receives, and the rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_clock.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

using scriptedruns::HostRun;

// At 1000 ticks a second a frame is 33 ticks and the step 20 ticks.
struct LoopCase {
    const char* name;
    std::int64_t frequency;
    std::vector<std::int64_t> readings;  // the clock's first, then one per pass
    std::vector<std::string> passes;
    bool endsThere;  // the run stops after the last pass listed
    int stopAt;      // the Update call that returns true
};

TEST(FrameLoop, StepsAndDrawsAsTheReadingsSay) {
    const LoopCase cases[] = {
        {"the first pass draws before the first step", 1000, {0, 1, 25},
         {"draw, present", "poll, update"}, true, 1},
        {"a reading equal to the deadline draws nothing", 1000, {100, 100, 101, 134, 135},
         {"", "draw, present", "poll, update", "draw, present"}, false, 100},
        {"one tick short of the step", 1000, {0, 19}, {"draw, present"}, false, 100},
        {"exactly the step steps", 1000, {0, 20}, {"poll, update, draw, present"}, false, 100},
        {"one tick short of the step at 10 MHz", 10000000, {0, 199999}, {"draw, present"},
         false, 100},
        {"exactly the step at 10 MHz", 10000000, {0, 200000}, {"poll, update, draw, present"},
         false, 100},
        // The Update at 21 takes a second: the next pass steps at once, once,
        // with the same step, and the time beyond it is dropped.
        {"an Update that takes a second", 1000, {0, 1, 21, 1021, 1022, 1040, 1042, 1054, 1055},
         {"draw, present", "poll, update", "poll, update, draw, present", "", "", "poll, update",
          "", "draw, present"},
         false, 100},
        // The draw at 200 is late by five frames; the next deadline is 233.
        {"a late draw is not made up", 1000, {0, 1, 200, 201, 233, 234},
         {"draw, present", "poll, update, draw, present", "", "poll, update", "draw, present"},
         false, 100},
        {"Update returning true with a draw due still draws", 1000, {0, 21},
         {"poll, update, draw, present"}, true, 1},
        {"a counter that stands still", 1000, {5, 5, 5, 5}, {"", "", ""}, false, 100},
        // A frame is the counter's ticks a second over 30, truncated: at
        // 2 MHz 66666 ticks (not 66667), at 3579545 Hz 119318 (not 119319).
        {"a frame at 2 MHz", 2000000, {0, 1, 66667, 66668},
         {"draw, present", "poll, update", "draw, present"}, false, 100},
        {"a frame at 3579545 Hz", 3579545, {0, 1, 119319, 119320},
         {"draw, present", "poll, update", "draw, present"}, false, 100},
    };
    // The "exactly the step" cases rest on this: 20 ms of ticks, turned into
    // seconds as the loop does, narrow to the step itself.
    ASSERT_EQ(static_cast<float>(20.0 * (1.0 / 1000.0)), 0.02f);
    ASSERT_EQ(static_cast<float>(200000.0 * (1.0 / 10000000.0)), 0.02f);
    ScratchDirectory scratch;
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("FilesToLoad.lua", scriptedruns::CountingScript(c.stopAt));
        const HostRun run = scriptedruns::RunWithReadings(c.frequency, c.readings);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.clockStart, c.readings.front());
        EXPECT_EQ(scriptedruns::PassSummaries(run, c.passes.size()), c.passes);
        if (c.endsThere) {
            EXPECT_EQ(run.passes.size(), c.passes.size());
        }
    }
}

TEST(FrameLoop, AFailingDrawStillPresentsAndEndsTheRun) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", 
        "function Update() WriteDebug('update') end\n"
        "function Draw() error('no picture') end\n");
    const HostRun run = scriptedruns::RunWithReadings(1000, {0, 1});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(scriptedruns::PassSummaries(run, 10),
              std::vector<std::string>{"box Lua error!: FilesToLoad.lua:2: no picture, present"});
    // One present made buffer 2 the back one: it goes first.
    EXPECT_EQ(run.shutdown, (std::vector<std::string>{"close 2", "close 1", "mode put back"}));
}

TEST(FrameLoop, AFailingUpdateWithADrawDueStillDraws) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", 
        "function Update() error('bad step') end\n"
        "function Draw() WriteDebug('draw') error('bad frame') end\n");
    const HostRun run = scriptedruns::RunWithReadings(1000, {0, 21});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(scriptedruns::PassSummaries(run, 10),
              std::vector<std::string>{"poll, box Lua error!: FilesToLoad.lua:1: bad step, draw, "
                                       "box Lua error!: FilesToLoad.lua:2: bad frame, present"});
}

TEST(FrameLoop, TheDrawTestUsesTheReadingFromTheTopOfThePass) {
    // A box held open for a long time: the counter has moved far on when
    // the pass comes to its draw test, which must not see it.
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", 
        "function Update() error('stuck') end\n"
        "function Draw() WriteDebug('draw') end\n");
    const HostRun run = scriptedruns::RunWithCounter(1000, [](int i) -> std::int64_t {
        if (!scripted::Recorded().boxes.empty()) {
            return 100000;
        }
        const std::int64_t readings[] = {0, 1, 21};
        return i < 3 ? readings[i] : 21;
    });
    EXPECT_EQ(scriptedruns::PassSummaries(run, 10),
              (std::vector<std::string>{"draw, present", "poll, box Lua error!: FilesToLoad.lua:1: stuck"}));
}

TEST(FrameLoop, UpdateGetsTheStepAtMostOnceAPassWhateverTheGaps) {
    // Gaps between readings of every size, 1 ms to 2 s.
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", scriptedruns::CountingScript(60));
    const std::int64_t gaps[] = {1, 7, 19, 20, 21, 33, 34, 500, 2000};
    std::int64_t now = 0;
    const HostRun run = scriptedruns::RunWithCounter(1000, [&gaps, &now](int i) {
        now += i == 0 ? 0 : gaps[i % 9];
        return now;
    });
    int updates = 0;
    for (const scriptedruns::Pass& pass : run.passes) {
        int inPass = 0;
        for (const std::string& event : pass.events) {
            if (event.rfind("update", 0) == 0) {
                EXPECT_EQ(event, "update");
                ++inPass;
            }
        }
        EXPECT_LE(inPass, 1);
        updates += inPass;
    }
    EXPECT_EQ(updates, 60);
}

// The counter times of the passes that had `event`.
std::vector<std::int64_t> TimesOf(const HostRun& run, const std::string& event) {
    std::vector<std::int64_t> times;
    for (const scriptedruns::Pass& pass : run.passes) {
        for (const std::string& e : pass.events) {
            if (e == event) {
                times.push_back(pass.now);
            }
        }
    }
    return times;
}

// The fewest and the most of `times` in any second [t, t + frequency) that
// starts at one of them and ends before `end`.
std::pair<int, int> CountsPerSecond(const std::vector<std::int64_t>& times,
                                    std::int64_t frequency, std::int64_t end) {
    int fewest = INT_MAX;
    int most = 0;
    for (std::size_t i = 0; i < times.size() && times[i] + frequency <= end; ++i) {
        int count = 0;
        for (std::size_t j = i; j < times.size() && times[j] < times[i] + frequency; ++j) {
            ++count;
        }
        fewest = std::min(fewest, count);
        most = std::max(most, count);
    }
    return {fewest, most};
}

TEST(FrameLoop, AtMostThirtyDrawsAndFiftyStepsInASecond) {
    struct Case {
        std::int64_t frequency;
        std::int64_t ticksPerPass;
        int fewestDraws;
        int fewestSteps;
    };
    const Case cases[] = {
        {1000, 1, 29, 47},
        {10000000, 997, 29, 49},
        {3579545, 1193, 29, 49},
        {1000000000, 100003, 29, 49},
        {10000000, 250000, 20, 40},  // passes 25 ms apart: each one steps
    };
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", scriptedruns::CountingScript(160));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.ticksPerPass << " ticks a pass");
        const HostRun run = scriptedruns::RunWithCounter(
            c.frequency, [&c](int i) { return std::int64_t{i} * c.ticksPerPass; });
        ASSERT_FALSE(run.passes.empty());
        const std::int64_t end = run.passes.back().now;
        ASSERT_GE(end, 3 * c.frequency);
        const std::pair<int, int> draws = CountsPerSecond(TimesOf(run, "present"), c.frequency, end);
        const std::pair<int, int> steps = CountsPerSecond(TimesOf(run, "update"), c.frequency, end);
        EXPECT_LE(draws.second, 30);
        EXPECT_LE(steps.second, 50);
        EXPECT_GE(draws.first, c.fewestDraws);
        EXPECT_GE(steps.first, c.fewestSteps);
    }
}

}  // namespace
