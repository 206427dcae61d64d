// Lack of memory: inside a script it is a "Lua error!" like any other and
// leaves the state usable; outside every protected call it is a "Lua panic!"
// and the process ends with status 1. The failures are injected around the
// library's default allocator (failing_allocator.h).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "script/memory_limit.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/host_run.h"
#include "tests/support/scratch_directory.h"

namespace {

using hostrun::BoxesShown;

constexpr std::size_t kLargestBlock = 16 << 20;

class MemoryFaults : public ::testing::Test {
protected:
    void SetUp() override { failing_allocator::RefuseBlocksLargerThan(kLargestBlock); }
    void TearDown() override { failing_allocator::Reset(); }

    ScratchDirectory scratch;
};

struct Exhaustion {
    const char* where;
    const char* script;
    const char* box;
};

TEST_F(MemoryFaults, InsideAScriptItIsAScriptError) {
    WriteFile("big.lua", "local s = string.rep('x', 2^26)\n");
    const Exhaustion cases[] = {
        {"start file", "local s = string.rep('x', 2^26)", "Lua error!|not enough memory|48\n"},
        {"Draw", "function Draw() local t = {} for i = 1, 2^24 do t[i] = i end end",
         "Lua error!|not enough memory|48\n"},
        {"Update", "function Draw() end function Update() local s = ('x'):rep(2^20):rep(64) end",
         "Lua error!|not enough memory|48\n"},
        {"LoadFile", "LoadFile('big.lua')",
         "Lua error!|FilesToLoad.lua:1: bad argument #1 to 'LoadFile' (not enough memory)|48\n"},
    };
    for (const Exhaustion& c : cases) {
        SCOPED_TRACE(c.where);
        WriteFile("FilesToLoad.lua", c.script);
        EXPECT_EQ(hostrun::RunToEnd(), 0);
        EXPECT_EQ(BoxesShown(), c.box);
        EXPECT_EQ(scripted::Recorded().closed.size(), 2u);
    }
}

TEST_F(MemoryFaults, TheStateStaysUsableAfterACaughtFailure) {
    WriteFile("FilesToLoad.lua",
              "local failures, frames = 0, 0\n"
              "function Draw()\n"
              "  local ok, message = pcall(string.rep, 'x', 2^26)\n"
              "  if not ok and message == 'not enough memory' then failures = failures + 1 end\n"
              "  local t = {} for i = 1, 1000 do t[i] = tostring(i) end\n"
              "  collectgarbage()\n"
              "  DrawSquare(1, 1, t[1000], 15, 0)\n"
              "  frames = frames + 1\n"
              "end\n"
              "function Update() if frames >= 20 then WriteDebug(failures) return true end end\n");
    EXPECT_EQ(hostrun::RunToEnd(), 0);
    EXPECT_EQ(BoxesShown(), "");
    ASSERT_FALSE(scripted::Recorded().debugWrites.empty());
    EXPECT_GE(std::stoi(scripted::Recorded().debugWrites[0]), 20);
    ASSERT_FALSE(scripted::Recorded().writes.empty());
    EXPECT_EQ(scripted::Recorded().writes.back().cells[0].Char.UnicodeChar, u'1');
}

// The boxes are recorded in the child; it shows them on its way out. The
// recorder is made first, so that it is destroyed only after the handler ran.
void ShowBoxesAtExit() {
    scripted::Recorded();
    std::atexit([] { std::fputs(BoxesShown().c_str(), stderr); });
}

TEST_F(MemoryFaults, OutsideEveryProtectedCallItIsAPanic) {
    // Draw is found; the lookup of the missing Update runs a metamethod
    // that exhausts memory before any protected call has begun.
    WriteFile("FilesToLoad.lua",
              "function Draw() end\n"
              "setmetatable(_G, {__index = function() return string.rep('x', 2^26) end})\n");
    EXPECT_EXIT((ShowBoxesAtExit(), hostrun::RunToEnd()), ::testing::ExitedWithCode(1),
                "^Lua panic!\\|not enough memory\\|16\n$");
}

TEST_F(MemoryFaults, OpeningTheLibrariesWithoutMemoryIsAPanic) {
    WriteFile("FilesToLoad.lua", "function Draw() end function Update() return true end\n");
    // The state itself is made; the first allocation after it fails, in
    // luaL_openlibs, outside every protected call.
    const long before = failing_allocator::Allocations();
    lua_close(luaL_newstate());
    const long forState = failing_allocator::Allocations() - before;
    const auto run = [forState]() {
        ShowBoxesAtExit();
        failing_allocator::RefuseAfter(forState);
        hostrun::RunToEnd();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^Lua panic!\\|not enough memory\\|16\n$");
}

TEST_F(MemoryFaults, NoStateAtAllEndsTheRunInOrder) {
    WriteFile("FilesToLoad.lua", "function Draw() end function Update() return true end\n");
    failing_allocator::RefuseAfter(0);
    const int status = hostrun::RunToEnd();
    failing_allocator::Reset();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(BoxesShown(), "Lua error!|not enough memory|48\n");
    EXPECT_TRUE(scripted::Recorded().writes.empty());
    EXPECT_EQ(scripted::Recorded().closed.size(), 2u);
}

// A runaway script meets the state's ceiling long before the machine's
// memory: Lua's own error, caught or reported like any other; by the next
// call the host has collected what the failed one built, so there is room
// again. The script counts how far it got.
TEST_F(MemoryFaults, TheStatesCeilingStopsARunawayScript) {
    setenv("GRIDHOST_MEMORY_LIMIT", "8", 1);
    // Without a ceiling the run would stop only here, some 200 MB on.
    failing_allocator::RefuseAfter(3'000'000);
    WriteFile("FilesToLoad.lua",
              "local n, list, failure = 0, nil, nil\n"
              "function Draw() end\n"
              "function Update()\n"
              "  local t = {} for i = 1, 1e4 do t[i] = {} end\n"
              "  error(failure .. ' after ' .. (n > 5e4 and n < 2e5 and 'about 8 MiB' or n) .. ', then room again', 0)\n"
              "end\n"
              "local ok, message = pcall(function() while true do n = n + 1 list = {list} end end)\n"
              "list, failure = nil, message\n");
    EXPECT_EQ(hostrun::RunToEnd(), 0);
    unsetenv("GRIDHOST_MEMORY_LIMIT");
    EXPECT_EQ(BoxesShown(), "Lua error!|not enough memory after about 8 MiB, then room again|48\n");
}

TEST(MemoryLimitTest, TheVariableGivesMebibytesAndAnythingElseKeepsTheDefault) {
    const std::size_t fallback = 12345;
    const struct {
        const char* value;
        std::size_t limit;
    } cases[] = {
        {"64", std::size_t{64} << 20}, {"1", std::size_t{1} << 20}, {"007", std::size_t{7} << 20},
        {nullptr, fallback}, {"", fallback}, {"0", fallback}, {"64M", fallback}, {"-1", fallback},
        {" 64", fallback}, {"1.5", fallback},
        {"99999999999999999999999", std::numeric_limits<std::size_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryLimitFrom(c.value, fallback), c.limit) << (c.value != nullptr ? c.value : "null");
    }
    // Half of what the machine or the process's limits allow.
    EXPECT_GT(DefaultMemoryLimit(), std::size_t{16} << 20);
}

TEST(MemoryLimitTest, TheBudgetCountsEveryBlockAndRefusesOnlyGrowthPastIt) {
    MemoryBudget budget;
    budget.limit = 1000;
    void* a = BudgetedAllocate(&budget, nullptr, 0, 600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BudgetedAllocate(&budget, nullptr, 0, 401), nullptr);
    EXPECT_EQ(budget.used, 600u);
    void* b = BudgetedAllocate(&budget, nullptr, 0, 400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BudgetedAllocate(&budget, a, 600, 601), nullptr) << "grown past the limit";
    a = BudgetedAllocate(&budget, a, 600, 100);  // a shrink always succeeds
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(budget.used, 500u);
    EXPECT_EQ(BudgetedAllocate(&budget, b, 400, 0), nullptr);
    EXPECT_EQ(BudgetedAllocate(&budget, a, 100, 0), nullptr);
    EXPECT_EQ(budget.used, 0u);
}

}  // namespace
