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
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

using scriptedruns::BoxesShown;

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
        EXPECT_EQ(scriptedruns::RunToEnd(), 0);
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
    EXPECT_EQ(scriptedruns::RunToEnd(), 0);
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
    EXPECT_EXIT((ShowBoxesAtExit(), scriptedruns::RunToEnd()), ::testing::ExitedWithCode(1),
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
        scriptedruns::RunToEnd();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^Lua panic!\\|not enough memory\\|16\n$");
}

TEST_F(MemoryFaults, NoStateAtAllEndsTheRunInOrder) {
    WriteFile("FilesToLoad.lua", "function Draw() end function Update() return true end\n");
    failing_allocator::RefuseAfter(0);
    const int status = scriptedruns::RunToEnd();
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
    EXPECT_EQ(scriptedruns::RunToEnd(), 0);
    unsetenv("GRIDHOST_MEMORY_LIMIT");
    EXPECT_EQ(BoxesShown(), "Lua error!|not enough memory after about 8 MiB, then room again|48\n");
}

TEST(MemoryLimitTest, TheVariableGivesASizeAndAnythingElseKeepsTheDefaultAndSaysSo) {
    const std::size_t fallback = std::size_t{12} << 20;
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        const char* value;
        std::size_t limit;
        bool complaint;
    } cases[] = {
        // A plain number is MiB, as it always was.
        {"64", 64 * kMiB, false}, {"1", kMiB, false}, {"007", 7 * kMiB, false},
        {nullptr, fallback, false}, {"", fallback, false}, {"  ", fallback, false},
        // The units people write, in any case, with blanks around.
        {"16M", 16 * kMiB, false}, {"1G", 1024 * kMiB, false}, {" 16", 16 * kMiB, false},
        {"16 ", 16 * kMiB, false}, {"512k", kMiB / 2, false}, {"64MiB", 64 * kMiB, false},
        {"64mb", 64 * kMiB, false}, {"1.5G", 1536 * kMiB, false}, {"2 GB", 2048 * kMiB, false},
        {"1t", std::size_t{1} << 40, false}, {"1048576B", kMiB, false}, {".5", kMiB / 2, false},
        {"99999999999999999999999", std::numeric_limits<std::size_t>::max(), false},
        // None: said, and the default holds.
        {"0", fallback, true}, {"-1", fallback, true}, {"abc", fallback, true}, {"64X", fallback, true},
        {"1e3", fallback, true}, {"0x40", fallback, true}, {"M", fallback, true}, {"1.2.3", fallback, true},
        {"16 M B", fallback, true}, {"1bb", fallback, true}, {"1kibi", fallback, true}, {"0.1B", fallback, true},
    };
    for (const auto& c : cases) {
        const char* shown = c.value != nullptr ? c.value : "null";
        EXPECT_EQ(MemoryLimitFrom(c.value, fallback), c.limit) << shown;
        const std::string complaint = MemoryLimitComplaint(c.value, fallback);
        EXPECT_EQ(!complaint.empty(), c.complaint) << shown << ": " << complaint;
        if (c.complaint) {
            EXPECT_EQ(complaint, "GRIDHOST_MEMORY_LIMIT=\"" + std::string(c.value) +
                                     "\" is no size (give MiB, as 256, or a unit, as 512K, 64M or 1.5G): "
                                     "the ceiling stays at its default, 12 MiB");
        }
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
