// The built program in tmux: the picture read back, and the terminal's
// modes after every kind of exit (signals, Ctrl+Z, a panic, a hang-up).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/support/pty_child.h"
#include "tests/support/sanitizer_build.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/tmux_program_run.h"

namespace {

TEST(TmuxEndToEndTest, EveryWayOfEndingLeavesTheTerminalAsItWas) {
    struct Case {
        const char* name;
        int expectedStatus;
        void (*end)(TmuxPane&);
    };
    std::vector<Case> cases = {
        {"Ctrl+C", 128 + SIGINT, [](TmuxPane& pane) { pane.SendKeys("C-c"); }},
        {"Ctrl+\\", 128 + SIGQUIT, [](TmuxPane& pane) { pane.SendKeys("'C-\\'"); }},
        {"Update returns true", 0,
         [](TmuxPane& pane) {
             for (int i = 0; i < 3; ++i) {
                 SendApart(pane, "\x1b");
             }
         }},
    };
    // Sent by another process: the crashes, and every other signal whose
    // default action ends the process.
    const int killedBy[] = {SIGTERM, SIGSEGV, SIGABRT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGTRAP, SIGRTMIN};
    for (const int signal : killedBy) {
        cases.push_back({strsignal(signal), 128 + signal, nullptr});
    }
    for (const Case& c : cases) {
        // No core files from the crashes.
        ProgramRun run(kProbe, "ulimit -c 0; ");
        TmuxPane& pane = *run.pane;
        ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0")) << c.name;
        EXPECT_EQ(pane.Modes(), kPictureModes) << c.name;
        if (c.end != nullptr) {
            c.end(pane);
        } else {
            ASSERT_TRUE(pane.Signal(c.expectedStatus - 128)) << c.name;
        }
        ASSERT_TRUE(pane.WaitForExit()) << c.name;
        EXPECT_EQ(pane.ExitStatus(), c.expectedStatus) << c.name;
        EXPECT_EQ(pane.Modes(), kNormalModes) << c.name;
        // The normal screen is back: the probe's row is gone.
        EXPECT_EQ(pane.Capture().find("E0 X0"), std::string::npos) << c.name;
    }
}

// The same signals as the system sends them: standard error into a pipe
// whose reader has gone, a debug log past the file size limit.
TEST(TmuxEndToEndTest, AClosedPipeOrAFileLimitOnStandardErrorRestoresFirst) {
    const char script[] = "local n = 0\n"
                          "function Update() n = n + 1 if n > 20 then WriteDebug(string.rep('x', 999)) end end\n"
                          "function Draw() DrawSquare(1, 1, 'D', Colors.White, Colors.Black) end\n";
    const struct {
        const char* name;
        const char* before;
        const char* after;
        int expectedStatus;
    } cases[] = {
        {"closed pipe", "mkfifo err; head -c 10 err >/dev/null & ", " 2>err", 128 + SIGPIPE},
        // In a subshell: dash ends itself with the signal its child died of.
        {"file size limit", "ulimit -c 0; (ulimit -f 8; ", " 2>debug.log)", 128 + SIGXFSZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(script, c.before, c.after);
        TmuxPane& pane = *run.pane;
        ASSERT_TRUE(pane.WaitForExit());
        EXPECT_EQ(pane.ExitStatus(), c.expectedStatus);
        EXPECT_EQ(pane.Modes(), kNormalModes);
    }
}

TEST(TmuxEndToEndTest, APanicShowsItsBoxThenEndsWithStatusOne) {
    ProgramRun run("function Draw() end\n"
            "setmetatable(_G, {__index = function(_, name) error('undefined ' .. name, 0) end})\n");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(pane.WaitForText("Lua panic!"));
    EXPECT_TRUE(pane.WaitForText("undefined Update"));
    EXPECT_TRUE(pane.WaitForText(" X "));  // the error sign
    pane.SendKeys("Space");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 1);
    EXPECT_EQ(pane.Modes(), kNormalModes);
    EXPECT_NE(pane.Capture().find("Lua panic!: undefined Update"), std::string::npos) << pane.Capture();
}

TEST(TmuxEndToEndTest, CtrlCWhileABoxIsOpenRestoresAndKeepsTheReport) {
    ProgramRun run("function Update() error('interrupted box', 0) end\n"
                   "function Draw() DrawSquare(1, 1, 'D', Colors.White, Colors.Black) end\n");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(pane.WaitForText("interrupted box"));
    pane.SendKeys("C-c");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 128 + SIGINT);
    EXPECT_EQ(pane.Modes(), kNormalModes);
    EXPECT_NE(pane.Capture().find("Lua error!: interrupted box"), std::string::npos) << pane.Capture();
}

TEST(TmuxEndToEndTest, ResizingRepaintsAndASmallTerminalGetsANotice) {
    ProgramRun run(kProbe);
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    pane.Resize(50, 12);
    ASSERT_TRUE(pane.WaitForText("Enlarge to 80 x 25 (now 50 x 12)")) << pane.Capture();
    EXPECT_EQ(Row(pane, 1).substr(0, 5), "E0 X0");
    pane.Resize(100, 30);
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    for (int waited = 0; waited < 2000 && pane.Capture().find("Enlarge") != std::string::npos; waited += 20) {
        usleep(20 * 1000);
    }
    EXPECT_EQ(pane.Capture().find("Enlarge"), std::string::npos);
}

TEST(TmuxEndToEndTest, CtrlZRestoresTheTerminalAndResumingSetsItUpAgain) {
    // A shell with job control, as a user's is: it stops the program,
    // waits a little, and brings it back to the foreground.
    ProgramRun run(kProbe, "set -m; ", "; sleep 1.5; fg");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    pane.SendKeys("C-z");
    ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "0", 1000));
    EXPECT_EQ(pane.Modes(), kNormalModes);
    // Back in the foreground: modes set again and the picture repainted
    // whole, though the picture itself has not changed.
    ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "1", 3000));
    EXPECT_EQ(pane.Modes(), kPictureModes);
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Lfalse"));
    // Input works as before.
    pane.SendBytes("\r");
    ASSERT_TRUE(WaitForRow(pane, 1, "E1 X0")) << Row(pane, 1);
    for (int i = 0; i < 3; ++i) {
        SendApart(pane, "\x1b");
    }
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

TEST(TmuxEndToEndTest, CtrlZThroughAWrapperThenFgBringsThePictureBack) {
    // A wrapper (a play.sh, `make run`) stops at once with Ctrl+Z, and the
    // shell takes the terminal back while the program may still be on its
    // way out; what the shell reads then is what a prompt would show.
    ScratchDirectory scratch;
    const std::string& directory = scratch.Path();
    WriteFile(directory + "/FilesToLoad.lua", kProbe);
    WriteFile(directory + "/run.sh", "set -m\nsh -c '" + GridhostProgram() + "; echo after > after.txt'\n"
                                     "stty -icanon -echo min 0 time 5; cat -v > left.txt\n"
                                     "fg\n");
    TmuxPane pane(directory, "sh run.sh", 90, 30);
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    pane.SendKeys("C-z");
    ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "0", 3000)) << "not stopped";
    // After fg: the picture again, whole, and keys work.
    ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "1", 5000)) << "not set up again after fg";
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Lfalse")) << Row(pane, 1);
    EXPECT_EQ(pane.Modes(), kPictureModes);
    pane.SendBytes("\r");
    ASSERT_TRUE(WaitForRow(pane, 1, "E1 X0")) << Row(pane, 1);
    for (int i = 0; i < 3; ++i) {
        SendApart(pane, "\x1b");
    }
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "") << "typed at the prompt";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "after\n");
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

// Ctrl+Z is a byte the program reads itself (so that it can put the
// terminal back before the job stops): also while a script is busy for
// good, which never lets the frame loop poll again.
TEST(TmuxEndToEndTest, CtrlZStopsTheJobWhileAScriptIsBusy) {
    if (!kSignalsCutBusyScripts) {
        GTEST_SKIP() << "no signal reaches a busy script under ThreadSanitizer";
    }
    ProgramRun run("local updates = 0\n"
                   "function Update() updates = updates + 1 if updates > 2 then while true do end end end\n"
                   "function Draw() DrawSquare(1, 1, 'B', Colors.White, Colors.Black) end\n",
                   "set -m; ", "; echo \"stopped $?\" > status.txt");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 0, "B"));
    usleep(300 * 1000);
    pane.SendKeys("C-z");
    std::string status;
    for (int waited = 0; waited < 3000 && status.empty(); waited += 20) {
        status = ReadFile(run.directory + "/status.txt");
        usleep(20 * 1000);
    }
    EXPECT_EQ(status, "stopped 148\n");
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

TEST(TmuxEndToEndTest, AHangUpEndsTheProgram) {
    ProgramRun run(kProbe);
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    const int pid = pane.Pid();
    ASSERT_GT(pid, 0);
    pane.Kill();
    bool gone = false;
    for (int waited = 0; waited < 3000 && !gone; waited += 20) {
        gone = kill(pid, 0) != 0;
        usleep(20 * 1000);
    }
    EXPECT_TRUE(gone) << "still running after the terminal hung up";
}

// A shell that survives its terminal's hang-up (`trap : HUP`) keeps it
// from the program too, which then finds only failing reads and writes:
// it ends as the hang-up would have, instead of spinning for ever.
TEST(TmuxEndToEndTest, ATerminalGoneWithoutAHangUpEndsTheProgramAsOne) {
    for (const char* script : {kProbe, "function Update() error('waiting', 0) end function Draw() end\n"}) {
        SCOPED_TRACE(script);
        ProgramRun run(script, "trap : HUP; ", "; echo $? > status.txt");
        TmuxPane& pane = *run.pane;
        ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "1"));
        const int shell = std::atoi(pane.Format("#{pane_pid}").c_str());
        usleep(200 * 1000);
        pane.Kill();
        std::string status;
        for (int waited = 0; waited < 5000 && status.empty(); waited += 20) {
            status = ReadFile(run.directory + "/status.txt");
            usleep(20 * 1000);
        }
        EXPECT_EQ(status, "129\n");
        // The shell that held the pane ends with its terminal: the suite
        // leaves nothing running behind.
        bool gone = false;
        for (int waited = 0; waited < 3000 && !gone; waited += 20) {
            gone = shell > 0 && kill(shell, 0) != 0;
            usleep(20 * 1000);
        }
        EXPECT_TRUE(gone) << "the pane's shell still runs";
    }
}

}  // namespace
