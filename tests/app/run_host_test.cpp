// The host from start-up to its end: a start file that fails, the order of
// shutdown, and a panic that ends the process without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_host.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

using scriptedruns::HostRun;
using Events = std::vector<std::string>;

using scriptedruns::kCloseProbe;

TEST(HostRun, AFailedStartFileRunsNoPassAndShutsDown) {
    struct Case {
        const char* name;
        std::string startFile;  // empty: there is none
        bool directory;         // a directory stands in the start file's place
        std::string text;
        Events shutdown;
    };
    const Case cases[] = {
        {"missing", "", false,
         std::string("cannot open FilesToLoad.lua: ") + std::strerror(ENOENT),
         {"close 1", "close 2", "mode put back"}},
        {"unreadable", "", true,
         std::string("cannot read FilesToLoad.lua: ") + std::strerror(EISDIR),
         {"close 1", "close 2", "mode put back"}},
        {"syntax error", "function Update() end\nx = = 1\n", false,
         "FilesToLoad.lua:2: unexpected symbol near '='", {"close 1", "close 2", "mode put back"}},
        {"raising an error",
         std::string(kCloseProbe) +
             "function Update() WriteDebug('update') end\n"
             "function Draw() WriteDebug('draw') end\n"
             "error('no start')\n",
         false, "FilesToLoad.lua:6: no start", {"state closed", "close 1", "close 2", "mode put back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        if (!c.startFile.empty()) {
            WriteFile("FilesToLoad.lua", c.startFile);
        }
        if (c.directory) {
            std::filesystem::create_directory("FilesToLoad.lua");
        }
        const HostRun run = scriptedruns::RunWithReadings(1000, {0, 100, 200});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.startUp, Events{"box Lua error!: " + c.text});
        ASSERT_EQ(scripted::Recorded().boxes.size(), 1u);
        EXPECT_EQ(scripted::Recorded().boxes[0].type, 0x30u);
        // The clock is built all the same, and nothing else happens.
        EXPECT_TRUE(run.clockBuilt);
        EXPECT_EQ(scripted::Recorded().counterReads, 1);
        EXPECT_TRUE(run.passes.empty());
        EXPECT_TRUE(scripted::Recorded().writes.empty());
        EXPECT_TRUE(scripted::Recorded().activations.empty());
        EXPECT_EQ(run.shutdown, c.shutdown);
    }
}

TEST(HostRun, ShutdownClosesTheStateThenTheBackBufferThenTheFront) {
    struct Case {
        std::vector<std::int64_t> readings;
        std::size_t passes;
        Events shutdown;
    };
    // Update stops on its first call; the draws before it decide which
    // buffer is the back one at the end.
    const Case cases[] = {
        {{0, 21}, 1, {"state closed", "close 2", "close 1", "mode put back"}},
        {{0, 1, 21}, 2, {"state closed", "close 2", "close 1", "mode put back"}},
        {{0, 1, 35}, 2, {"state closed", "close 1", "close 2", "mode put back"}},
    };
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", std::string(kCloseProbe) +
                            "function Update() return true end\n"
                            "function Draw() end\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " passes");
        const HostRun run = scriptedruns::RunWithReadings(1000, c.readings);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.passes.size(), c.passes);
        EXPECT_EQ(run.shutdown, c.shutdown);
        EXPECT_EQ(scripted::Recorded().calls.back(), "SetConsoleMode");
    }
}

TEST(HostRun, StartUpBuildsTheConsoleThenRunsTheStartFileThenStartsTheClock) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", 
        "WriteDebug('start file')\n"
        "local n = 0\n"
        "function Update() n = n + 1 WriteDebug('update') return n == 2 end\n"
        "function Draw() WriteDebug('draw') end\n");
    const HostRun run = scriptedruns::RunWithReadings(1000, {0, 1, 21, 42});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.startUp, Events{"start file"});
    const std::vector<std::string>& calls = scripted::Recorded().calls;
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(Events(calls.begin(), calls.begin() + 8),
              (Events{"GetStdHandle", "GetConsoleMode", "SetConsoleMode", "SetConsoleCtrlHandler",
                      "CreateConsoleScreenBuffer", "CreateConsoleScreenBuffer",
                      "OutputDebugStringA", "OutputDebugStringA"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "QueryPerformanceFrequency"), 1);
    EXPECT_EQ(scriptedruns::PassSummaries(run, 10),
              (Events{"draw, present", "poll, update", "poll, update, draw, present"}));
}

// In the child: a run whose Update lookup raises outside every protected
// call. Every platform call is echoed to standard error for the parent.
void RunIntoAPanic() {
    scripted::Reset();
    scripted::Recorded().echoCalls = true;
    scripted::Recorded().frequency = 1000;
    int reads = 0;
    // 0 for the clock, then 11 (a draw, no step), then 22 (a step).
    scripted::Recorded().counter = [reads]() mutable { return std::int64_t{reads++} * 11; };
    RunHost();
}

TEST(HostRunDeathTest, AnErrorOutsideEveryProtectedCallPanicsWithStatusOne) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", 
        "function Draw() WriteDebug('draw') end\n"
        "setmetatable(_G, {__index = function(_, name) error('undefined global ' .. name, 0) end})\n");
    using testing::AllOf;
    using testing::EndsWith;
    using testing::HasSubstr;
    // The first pass draws and presents; the second looks Update up, which
    // raises: after the box the process only puts the console's input mode
    // back on its way out.
    EXPECT_EXIT(RunIntoAPanic(), testing::ExitedWithCode(1),
                AllOf(HasSubstr("WriteConsoleOutputW\n"),
                      EndsWith("GetNumberOfConsoleInputEvents\n"
                               "MessageBoxA caption=Lua panic! type=0x10 "
                               "text=undefined global Update\n"
                               "GetStdHandle\nSetConsoleMode mode=0x1f7\n")));
}

}  // namespace
