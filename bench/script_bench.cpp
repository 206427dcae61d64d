#include "bench/script_bench.h"

#include <lua.hpp>

#include "bench/allocation_counter.h"
#include "bench/host_scripts.h"

namespace {

// The floor: a native closure that does nothing, with the same upvalue as
// the host functions.
int Empty(lua_State*) {
    return 0;
}

}  // namespace

ScriptBench::ScriptBench() : directory(kCallScript), console(), host(console) {
    lua_pushlightuserdata(host.state, &console);
    lua_pushcclosure(host.state, Empty, 1);
    lua_setfield(host.state, LUA_GLOBALSINDEX, "Empty");
}

bool ScriptBench::CallLoop(const char* name, int n) {
    lua_getfield(host.state, LUA_GLOBALSINDEX, name);
    lua_pushinteger(host.state, n);
    if (lua_pcall(host.state, 1, 0, 0) != 0) {
        lua_pop(host.state, 1);
        return false;
    }
    return true;
}

void ScriptBench::UseAsDraw(const char* name) {
    lua_getfield(host.state, LUA_GLOBALSINDEX, name);
    lua_setfield(host.state, LUA_GLOBALSINDEX, "Draw");
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void Frame(benchmark::State& state, const char* draw, bool present, PseudoTerminal* terminal) {
    ScriptBench bench;
    bench.UseAsDraw(draw);
    // Two frames first, so that what is measured is a running frame.
    for (int i = 0; i < 2; ++i) {
        bench.host.CallDraw();
        if (present) {
            bench.console.Present();
        }
    }
    if (bench.host.stop) {
        state.SkipWithError("the benchmark script failed");
        return;
    }
    if (terminal != nullptr) {
        terminal->Settle();
    }
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        bench.host.CallDraw();
        if (present) {
            bench.console.Present();
        }
    }
    ReportAllocations(state, before);
    if (terminal != nullptr) {
        state.counters["bytes_per_frame"] =
            static_cast<double>(terminal->Settle()) / static_cast<double>(state.iterations());
        if (terminal->Failed()) {
            state.SkipWithError("the pseudo-terminal failed");
        }
    }
}
