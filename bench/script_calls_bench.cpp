// Host functions and whole Draw calls, each against the same Lua code
// calling Empty, and an idle pass of the real frame loop against the
// counter read it is built around. Over the null platform: what is timed is
// the host and Lua, never a terminal.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdint>

#include "app/frame_clock.h"
#include "app/run_host.h"
#include "bench/allocation_counter.h"
#include "bench/host_scripts.h"
#include "bench/script_bench.h"
#include "console/console.h"
#include "script/script_host.h"
#include "tests/support/null_platform.h"

namespace {

constexpr int kCallsPerIteration = 1000;

// One iteration is kCallsPerIteration calls from one Lua loop.
void CallLoop(benchmark::State& state, const char* function) {
    ScriptBench bench;
    if (bench.host.stop || !bench.CallLoop(function, 1)) {
        state.SkipWithError("the benchmark script failed");
        return;
    }
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        bench.CallLoop(function, kCallsPerIteration);
    }
    ReportAllocations(state, before);
    state.counters["calls"] = kCallsPerIteration;
}

void LiveCells(benchmark::State& state) {
    ScriptBench bench;
    lua_getfield(bench.host.state, LUA_GLOBALSINDEX, "LiveCells");
    lua_pcall(bench.host.state, 0, 1, 0);
    state.counters["live_cells"] = lua_tonumber(bench.host.state, -1);
    lua_pop(bench.host.state, 1);
    for (auto _ : state) {
    }
}

// The reference of an idle pass: the counter read that every pass makes.
void CounterRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadCounter());
    }
}

// Whole runs of RunHost that only step ten times (0.2 s) and draw nothing:
// nearly every pass is idle. The time reported is per pass.
void IdlePass(benchmark::State& state) {
    StartFileDirectory directory(kIdleScript);
    double passes = 0.0;
    double allocations = 0.0;
    for (auto _ : state) {
        null_platform::ResetCounterLog(AllocationCount);
        const auto start = std::chrono::steady_clock::now();
        RunHost();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const null_platform::CounterLog& log = null_platform::LoggedCounter();
        const double runPasses = static_cast<double>(log.reads - 1);
        state.SetIterationTime(elapsed.count() / runPasses);
        passes += runPasses;
        allocations += static_cast<double>(log.sampleAtLatestRead - log.sampleAtFirstPass);
    }
    state.counters["passes_per_run"] = passes / static_cast<double>(state.iterations());
    state.counters["allocs_in_loop_per_run"] = allocations / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(CallLoop, DrawSquare, "DrawSquareLoop");
BENCHMARK_CAPTURE(CallLoop, DrawSquareFloor, "DrawSquareFloor");
BENCHMARK_CAPTURE(CallLoop, Clear, "ClearLoop");
BENCHMARK_CAPTURE(CallLoop, ClearFloor, "ClearFloor");
BENCHMARK_CAPTURE(CallLoop, IsLeftMousePressed, "PredicateLoop");
BENCHMARK_CAPTURE(CallLoop, IsLeftMousePressedFloor, "PredicateFloor");
// Present over the null platform: the console's own part of it only.
BENCHMARK_CAPTURE(Frame, Full, "DrawFull", true);
BENCHMARK_CAPTURE(Frame, FullFloor, "DrawFullFloor", false);
BENCHMARK_CAPTURE(Frame, Life, "DrawLife", true);
BENCHMARK_CAPTURE(Frame, LifeFloor, "DrawLifeFloor", false);
BENCHMARK(LiveCells)->Iterations(1);
BENCHMARK(CounterRead);
BENCHMARK(IdlePass)->UseManualTime()->Iterations(5)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
