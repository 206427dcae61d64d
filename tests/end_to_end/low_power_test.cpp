// The loop that waits, asked for by the player (--low-power) or by the game
// (GameInfo.txt), in tmux: the program sleeps between its passes, and the
// game plays as ever, a tap and a click seen once each; a run kept with it
// (--record) replays at its pace sleeping too, and the same.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/end_to_end/tmux_program_run.h"

namespace {

// Of `samples` looks at the process's state, 10 ms apart, how many found it
// asleep.
int SleepingSamples(int pid, int samples) {
    int sleeping = 0;
    for (int i = 0; i < samples; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') {
            ++sleeping;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sleeping;
}

// Whether the probe's program in `pane` sleeps between passes as `waits`
// says, then a tap, a click and three Escapes, each seen once.
void PlayTheProbe(TmuxPane& pane, bool waits) {
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0")) << pane.Capture();
    const int sleeping = SleepingSamples(pane.Pid(), 40);
    if (waits) {
        EXPECT_GE(sleeping, 20) << "asleep at " << sleeping << " of 40 looks";
    } else {
        EXPECT_LE(sleeping, 8) << "asleep at " << sleeping << " of 40 looks";
    }
    // A tap, and a click whose press and release come together.
    SendApart(pane, "\r");
    SendApart(pane, "\x1b[<0;11;6M\x1b[<0;11;6m");
    EXPECT_TRUE(WaitForRow(pane, 1, "E1 X0 C1")) << Row(pane, 1);
    for (const char* escapes : {"E1 X1", "E1 X2"}) {
        SendApart(pane, "\x1b");
        ASSERT_TRUE(WaitForRow(pane, 1, escapes)) << Row(pane, 1);
    }
    pane.SendBytes("\x1b");
    ASSERT_TRUE(pane.WaitForExit()) << pane.Capture();
    EXPECT_EQ(pane.ExitStatus(), 0);
}

TEST(LowPower, TheProgramSleepsBetweenPassesAndTheGamePlaysAsEver) {
    struct Case {
        const char* name;
        const char* option;
        const char* gameInfo;  // null: none
        bool waits;
    };
    const Case cases[] = {
        {"--low-power", " --low-power", nullptr, true},
        {"GameInfo.txt", "", "title = Probe\nlow-power = yes\n", true},
        {"GameInfo.txt saying no", "", "low-power = no\n", false},
        {"neither", "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        WriteFile(scratch.Path() + "/FilesToLoad.lua", kProbe);
        if (c.gameInfo != nullptr) {
            WriteFile(scratch.Path() + "/GameInfo.txt", c.gameInfo);
        }
        TmuxPane pane(scratch.Path(), GridhostProgram() + c.option, 90, 30);
        PlayTheProbe(pane, c.waits);
    }
}

TEST(LowPower, ARunKeptWithItReplaysAtItsPaceWaitingAndTheSame) {
    ScratchDirectory scratch;
    WriteFile(scratch.Path() + "/FilesToLoad.lua", kProbe);
    {
        TmuxPane pane(scratch.Path(), GridhostProgram() + " --low-power --record run.rec", 90, 30);
        PlayTheProbe(pane, true);
    }
    if (HasFatalFailure()) {
        return;
    }
    // The replay goes through the same pictures at the recorded times, and
    // between them sleeps as the run did; it ends by itself, each picture
    // as recorded (--check).
    TmuxPane replay(scratch.Path(), GridhostProgram() + " --low-power --replay run.rec --check", 90, 30);
    ASSERT_TRUE(WaitForRow(replay, 1, "E0 X0 C0")) << replay.Capture();
    const int sleeping = SleepingSamples(replay.Pid(), 40);
    EXPECT_GE(sleeping, 20) << "asleep at " << sleeping << " of 40 looks";
    ASSERT_TRUE(replay.WaitForExit(10000)) << replay.Capture();
    EXPECT_EQ(replay.ExitStatus(), 0) << "the replay differs from the run";
}

}  // namespace
