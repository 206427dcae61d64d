// Runs kept and played back over the scripted platform, at counter readings
// the test gives: what a real terminal cannot show deterministically. An
// Update that fails in a pass that also draws replays with its box and that
// draw; a run that ends in a Lua panic keeps its box and its end, and plays
// back to the same exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/recording_runs.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_platform.h"

namespace {

// The platform reset, its counter at 1000 ticks a second giving `readings`
// in turn and then one tick more each read.
void ResetOnReadings(std::vector<std::int64_t> readings) {
    scripted::Reset();
    scripted::Recorded().frequency = 1000;
    scripted::Recorded().counter = [readings, read = std::size_t{0}]() mutable {
        const std::int64_t value = read < readings.size() ? readings[read]
                                                           : readings.back() + static_cast<std::int64_t>(read - readings.size()) + 1;
        ++read;
        return value;
    };
}

int Presents() {
    int presents = 0;
    for (const std::string& call : scripted::Recorded().calls) {
        presents += call == "WriteConsoleOutputW" ? 1 : 0;
    }
    return presents;
}

TEST(RecordingRuns, AnUpdateThatFailsInAPassThatDrawsReplaysWithItsBoxAndItsDraw) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua",
              "local n = 0\n"
              "function Update() n = n + 1; if n == 2 then error('second', 0) end end\n"
              "function Draw() Clear(); DrawSquare(1, 1, tostring(n), 15, 1) end\n");
    RecordingOptions run;
    run.record = scratch.Path() + "/run.rec";
    // The clock at 0; a draw; a step; nothing due; then a pass that steps
    // (and fails) and draws.
    ResetOnReadings({0, 1, 21, 30, 41});
    ASSERT_EQ(RunRecording(ScriptOptions(), run, "test"), 0);
    const int recordedPresents = Presents();
    ASSERT_EQ(scripted::Recorded().boxes.size(), 1u);
    EXPECT_EQ(recordedPresents, 2);

    RecordingOptions replay;
    replay.replay = run.record;
    replay.check = true;
    ResetOnReadings({0});
    testing::internal::CaptureStderr();
    const int status = RunReplay(ScriptOptions(), replay);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("matches the recording: 2 draws"), std::string::npos) << said;
    ASSERT_EQ(scripted::Recorded().boxes.size(), 1u);
    EXPECT_EQ(scripted::Recorded().boxes[0].caption, "Lua error!");
    EXPECT_EQ(scripted::Recorded().boxes[0].text, "second");
    EXPECT_EQ(Presents(), recordedPresents);
}

TEST(RecordingRuns, ARunThatEndsInAPanicKeepsItsEndAndPlaysBackToIt) {
    ScratchDirectory scratch;
    // Update is missing and the globals refuse a missing name: the loop's
    // lookup of Update, outside any protected call, panics.
    WriteFile("FilesToLoad.lua",
              "function Draw() Clear() end\n"
              "setmetatable(_G, {__index = function(_, name) error('no ' .. name, 0) end})\n");
    RecordingOptions run;
    run.record = scratch.Path() + "/panic.rec";
    EXPECT_EXIT(
        {
            ResetOnReadings({0, 1, 21});
            RunRecording(ScriptOptions(), run, "test");
        },
        testing::ExitedWithCode(1), "");
    const std::string kept = ReadFile(run.record);
    EXPECT_NE(kept.find("Lua panic!"), std::string::npos);

    RecordingOptions replay;
    replay.replay = run.record;
    replay.headless = true;
    replay.check = true;
    EXPECT_EXIT(
        {
            ResetOnReadings({0});
            RunReplay(ScriptOptions(), replay);
        },
        testing::ExitedWithCode(1), "Lua panic!: no Update(.|\n)*the replay matches the recording: 1 draws");
}

}  // namespace
