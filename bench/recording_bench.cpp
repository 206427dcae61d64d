// What keeping a recording costs the loop: an idle pass of the real frame
// loop while RunRecording keeps the run, against the same pass of RunHost;
// and a running Game of Life frame with the recording's notes (the pass, the
// picture's digest), against the same frame unrecorded. Over the null
// platform, so that what is timed is the host, Lua and the recording.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/frame_clock.h"
#include "app/recording_runs.h"
#include "app/run_host.h"
#include "bench/allocation_counter.h"
#include "bench/host_scripts.h"
#include "bench/script_bench.h"
#include "console/console_tape.h"
#include "record/run_tape.h"
#include "tests/support/null_platform.h"

namespace {

// Whole runs that only step ten times (0.2 s) and draw nothing, kept in a
// recording or not: the time reported is per pass.
void IdlePassOf(benchmark::State& state, bool recorded) {
    StartFileDirectory directory(kIdleScript);
    RecordingOptions run;
    run.record = directory.scratch.Path() + "/idle.rec";
    double passes = 0.0;
    for (auto _ : state) {
        null_platform::ResetCounterLog(AllocationCount);
        const auto start = std::chrono::steady_clock::now();
        if (recorded) {
            RunRecording(ScriptOptions(), run, "bench");
        } else {
            RunHost();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double runPasses = static_cast<double>(null_platform::LoggedCounter().reads - 1);
        state.SetIterationTime(elapsed.count() / runPasses);
        passes += runPasses;
    }
    state.counters["passes_per_run"] = passes / static_cast<double>(state.iterations());
}

// One frame of a running Life board, as the loop makes it while keeping a
// recording: the pass noted, Draw, Present, the picture noted.
void RecordedFrame(benchmark::State& state, const char* draw) {
    ScriptBench bench;
    bench.UseAsDraw(draw);
    recording::RunTape tape;
    std::string problem;
    if (!tape.Keep(bench.directory.scratch.Path() + "/frames.rec", recording::Header(), problem)) {
        state.SkipWithError("the recording cannot be written");
        return;
    }
    tape.StartClock(0, 1000000000);
    ConsoleTape consoleTape;
    consoleTape.keeping = true;
    bench.console.tape = &consoleTape;
    std::int64_t now = 0;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        now += 33333333;
        tape.Drawing(now);
        bench.host.CallDraw();
        bench.console.Present();
        const ScreenBuffer& shown = *bench.console.front;
        tape.Presented(shown.cells, static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
    }
    ReportAllocations(state, before);
    bench.console.tape = nullptr;
}

}  // namespace

BENCHMARK_CAPTURE(IdlePassOf, Unrecorded, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(IdlePassOf, Recorded, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(Frame, LifeUnrecorded, "DrawLife", true);
BENCHMARK_CAPTURE(RecordedFrame, Life, "DrawLife");

BENCHMARK_MAIN();
