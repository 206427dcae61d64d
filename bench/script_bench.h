// The benchmark script's functions over one Console, as the running host
// has them, with Empty registered beside the host functions.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/pseudo_terminal.h"
#include "bench/start_file_directory.h"
#include "console/console.h"
#include "script/script_host.h"

struct ScriptBench {
    ScriptBench();

    // Calls the global `name` with `n`; false when it raised an error.
    bool CallLoop(const char* name, int n);
    // Makes the global `name` the script's Draw.
    void UseAsDraw(const char* name);

    StartFileDirectory directory;
    Console console;
    ScriptHost host;
};

// Sets the allocs_per_iter counter from the count before the loop.
void ReportAllocations(benchmark::State& state, std::uint64_t before);

// One iteration is one frame: CallDraw with `draw` as Draw, then Present
// when `present`, as the frame loop does it. With a `terminal`, the bytes
// that reached it are counted too.
void Frame(benchmark::State& state, const char* draw, bool present,
           PseudoTerminal* terminal = nullptr);
