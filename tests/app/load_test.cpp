// The host under load, driven pass by pass: ten million cells painted in one
// Draw, tables allocated and dropped at every update, a file loaded at every
// update. The Lua stack stays as high as it was, and neither Lua's memory
// nor the process's grows once the first passes have run.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "script/script_host.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Lua's own count, in kilobytes, once everything unreachable is collected.
double LuaKilobytes(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0;
}

struct Load {
    const char* name;
    const char* script;
    int passes;
};

class HostUnderLoad : public ::testing::TestWithParam<Load> {
protected:
    ScratchDirectory scratch;
};

TEST_P(HostUnderLoad, StackAndMemoryStayFlat) {
    const Load& load = GetParam();
    WriteFile("piece.lua",
              "Piece = {value = (Piece and Piece.value or 0) + 1, data = {1, 2, 3}}\n"
              "function PieceStep(x) return x + Piece.value end\n");
    WriteFile("FilesToLoad.lua", load.script);
    scripted::Reset();
    Console console;
    ScriptHost host(console);
    ASSERT_FALSE(host.stop) << scriptedruns::BoxesShown();
    const int height = lua_gettop(host.state);

    double luaAfterWarmUp = 0;
    long residentAfterWarmUp = 0;
    const int warmUp = std::max(1, load.passes / 5);
    for (int pass = 1; pass <= load.passes; ++pass) {
        console.PollInput();
        host.CallUpdate(0.02f);
        host.CallDraw();
        console.Present();
        ASSERT_FALSE(host.stop) << scriptedruns::BoxesShown();
        ASSERT_EQ(lua_gettop(host.state), height) << "after pass " << pass;
        // The recorder keeps every call; only the host's memory counts.
        scripted::Recorded().calls.clear();
        scripted::Recorded().writes.clear();
        if (pass == warmUp) {
            luaAfterWarmUp = LuaKilobytes(host.state);
            residentAfterWarmUp = ResidentKilobytes();
        }
    }
    const double luaAtEnd = LuaKilobytes(host.state);
    EXPECT_LE(luaAtEnd, luaAfterWarmUp + 4.0) << "Lua's memory grew from " << luaAfterWarmUp << " KB";
#ifndef GRIDHOST_ASAN  // its quarantine holds freed blocks on purpose
    EXPECT_LE(ResidentKilobytes(), residentAfterWarmUp + 2048) << "resident size grew";
#endif
    std::printf("%s: Lua %.1f KB after warm-up, %.1f KB at the end; resident %ld KB, then %ld KB\n",
                load.name, luaAfterWarmUp, luaAtEnd, residentAfterWarmUp, ResidentKilobytes());
}

INSTANTIATE_TEST_SUITE_P(
    Loads, HostUnderLoad,
    ::testing::Values(
        Load{"TenMillionCellsInOneDraw",
             "function Update() end\n"
             "function Draw()\n"
             "  for i = 1, 1e7 do DrawSquare(1 + i % 80, 1 + i % 25, '#', i % 16, 0) end\n"
             "end\n",
             2},
        Load{"TablesEveryUpdate",
             "function Update()\n"
             "  local t = {}\n"
             "  for i = 1, 500 do t[i] = {i, tostring(i), {x = i}} end\n"
             "  t.self = t\n"
             "end\n"
             "function Draw() Clear() DrawSquare(1, 1, 'x', 7, 0) end\n",
             5000},
        Load{"LoadFileEveryUpdate",
             "function Update() LoadFile('piece.lua') local v = PieceStep(1) end\n"
             "function Draw() DrawSquare(1 + Piece.value % 80, 1, '@', 15, 1) end\n",
             5000}),
    [](const ::testing::TestParamInfo<Load>& info) { return std::string(info.param.name); });

}  // namespace
