// The built program in tmux: the picture read back, the boxes, and the
// terminal's modes after every kind of exit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/support/pty_child.h"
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
            kill(pane.Pid(), c.expectedStatus - 128);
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

// A box's report stays on the screen after the exit. Its text is the
// script's, so it is written as the box shows it: sequences in an error
// text, or in a data file's bytes that Lua quotes, must not turn the
// alternate screen, the mouse or a hidden cursor on for the shell.
TEST(TmuxEndToEndTest, ABoxReportShowsControlBytesAndChangesNoMode) {
    const char kModesOn[] = "\\27[?1049h\\27[?1003h\\27[?25l\\27[?7l\\27]0;pwned\\7";
    const struct {
        const char* name;
        std::string script;
        const char* shown;  // after the exit
    } cases[] = {
        {"error text", std::string("error('bad\\r\\n") + kModesOn + "', 0)\n",
         "Lua error!: bad\n\u2190[?1049h\u2190[?1003h\u2190[?25l\u2190[?7l\u2190]0;pwned\u2022"},
        // The data file, written first: an unfinished string with the bytes.
        {"quoted by the parser",
         "local f = io.open('data.txt', 'wb') f:write('return \"\\27[?1049h\\27[?1000h\\155?25l\\n') f:close()\n"
         "LoadFile('data.txt')\n",
         "'\"\u2190[?1049h\u2190[?1000h\ufffd?25l'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.script);
        TmuxPane& pane = *run.pane;
        ASSERT_TRUE(pane.WaitForText("[  OK  ]")) << pane.Capture();
        pane.SendKeys("Enter");
        ASSERT_TRUE(pane.WaitForExit());
        EXPECT_EQ(pane.ExitStatus(), 0);
        EXPECT_EQ(pane.Modes(), kNormalModes);
        EXPECT_NE(pane.Capture().find(c.shown), std::string::npos) << pane.Capture();
    }
}

TEST(TmuxEndToEndTest, AClickOnOkClosesTheBoxAndOnlyThere) {
    ProgramRun run("error('clicked away', 0)\n");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(pane.WaitForText("[  OK  ]"));
    // Find the button on the screen, 0-based.
    const std::string screen = pane.Capture();
    int row = 0;
    std::size_t lineStart = 0;
    const std::size_t at = screen.find("[  OK  ]");
    for (std::size_t i = 0; i < at; ++i) {
        if (screen[i] == '\n') {
            ++row;
            lineStart = i + 1;
        }
    }
    // Columns counted in characters: the box's frame is multi-byte.
    const std::string before = screen.substr(lineStart, at - lineStart);
    int column = 0;
    for (unsigned char byte : before) {
        column += (byte & 0xC0) != 0x80 ? 1 : 0;
    }
    const std::string x = std::to_string(column + 3);
    const std::string y = std::to_string(row + 1);
    // A click beside the button does nothing.
    pane.SendBytes("\x1b[<0;1;1M\x1b[<0;1;1m");
    usleep(300 * 1000);
    EXPECT_EQ(pane.Capture().find("[exit "), std::string::npos);
    pane.SendBytes("\x1b[<0;" + x + ";" + y + "M\x1b[<0;" + x + ";" + y + "m");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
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

TEST(TmuxEndToEndTest, PrintedTextIsKeptOffThePictureAndShownAfterwards) {
    ProgramRun run("local n = 0\n"
            "function Update() n = n + 1 if n == 10 then print('printed in Update') end\n"
            "  if IsEscapePressed() then return true end end\n"
            "print('printed at start')\n"
            "function Draw() DrawSquare(1, 1, 'D', Colors.White, Colors.Black) end\n");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 0, "D"));
    usleep(300 * 1000);
    EXPECT_EQ(pane.Capture().find("printed"), std::string::npos) << pane.Capture();
    pane.SendKeys("Escape");
    ASSERT_TRUE(pane.WaitForExit());
    const std::string screen = pane.Capture();
    const std::size_t start = screen.find("printed at start");
    const std::size_t update = screen.find("printed in Update");
    ASSERT_NE(start, std::string::npos) << screen;
    ASSERT_NE(update, std::string::npos) << screen;
    EXPECT_LT(start, update);
}

TEST(TmuxEndToEndTest, DebugOutputGoesToStandardErrorWhenItIsNotTheTerminal) {
    const char script[] = "function Update() WriteDebug('debug line') WriteDebug('') return true end\n"
                          "function Draw() end\n";
    ProgramRun redirected(script, "", " 2>debug.log");
    ASSERT_TRUE(redirected.pane->WaitForExit());
    EXPECT_EQ(ReadFile(redirected.directory + "/debug.log"), "debug line\n\n");

    // On the terminal that shows the picture it would spoil it: dropped.
    ProgramRun onTerminal(script);
    ASSERT_TRUE(onTerminal.pane->WaitForExit());
    EXPECT_EQ(onTerminal.pane->Capture().find("debug line"), std::string::npos);
}

// Standard error closed (`2>&-`): the debug lines go nowhere, not into
// whatever the program opened next (the kept output, shown after the
// exit). A pipe nobody reads for a while: the game goes on, lines are
// dropped and counted, and the count is said once the pipe is read again.
TEST(TmuxEndToEndTest, DebugOutputNeverLandsOnTheTerminalNorHoldsTheGame) {
    {
        ProgramRun closed("function Update() WriteDebug('debug line') return true end function Draw() end\n",
                          "", " 2>&-");
        ASSERT_TRUE(closed.pane->WaitForExit());
        EXPECT_EQ(closed.pane->ExitStatus(), 0);
        EXPECT_EQ(closed.pane->Capture().find("debug line"), std::string::npos) << closed.pane->Capture();
    }
    ProgramRun unread("local n = 0\n"
                      "function Update() n = n + 1 WriteDebug(string.rep('d', 999) .. ' ' .. n) return n == 150 end\n"
                      "function Draw() end\n",
                      "mkfifo err; exec 3<>err; (sleep 2; exec cat <err >got.txt) & ", " 2>err");
    ASSERT_TRUE(unread.pane->WaitForExit(10000));
    EXPECT_EQ(unread.pane->ExitStatus(), 0);
    std::string got;
    for (int waited = 0; waited < 3000 && got.find(" 150\n") == std::string::npos; waited += 50) {
        got = ReadFile(unread.directory + "/got.txt");
        usleep(50 * 1000);
    }
    EXPECT_NE(got.find(" debug lines dropped, nobody read them\n"), std::string::npos) << got.size();
    EXPECT_NE(got.find(" 150\n"), std::string::npos);
    // Whole lines only, the notice among them.
    for (std::size_t at = 0; at < got.size();) {
        const std::size_t end = got.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = got.substr(at, end - at);
        EXPECT_TRUE(line.compare(0, 10, "gridhost: ") == 0 || line.compare(0, 1000, std::string(999, 'd') + " ") == 0)
            << line.substr(0, 40);
        at = end + 1;
    }
}

TEST(TmuxEndToEndTest, WithTermDumbTheProgramRunsWithoutAPicture) {
    ProgramRun run("function Update() WriteDebug('ran') error('reported\\27[?1049h', 0) end\n"
            "function Draw() DrawSquare(1, 1, 'D', Colors.White, Colors.Black) end\n",
            "TERM=dumb ");
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
    // The box is reported on standard error without waiting for anyone,
    // as a box would show it (no sequence reaches the terminal), and debug
    // lines go there too: no picture is in their way.
    EXPECT_NE(pane.Capture().find("Lua error!: reported\u2190[?1049h"), std::string::npos) << pane.Capture();
    EXPECT_NE(pane.Capture().find("\nran\n"), std::string::npos) << pane.Capture();
}

TEST(TmuxEndToEndTest, WithoutATerminalItSaysSoOnceAndCtrlCEndsIt) {
    const struct {
        const char* before;
        const char* after;
        const char* reason;
    } cases[] = {
        {"TERM=dumb ", " 2>err.txt", "TERM is dumb"},
        {"", " </dev/null 2>err.txt", "standard input is not a terminal"},
        {"", " 2>err.txt | cat", "standard output is not a terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A game that never ends by itself: without the notice the run
        // looks hung.
        ProgramRun run("function Update() end function Draw() end\n", c.before, c.after);
        TmuxPane& pane = *run.pane;
        const std::string notice = std::string("gridhost: ") + c.reason +
                                   ", so nothing is shown and no key is read; "
                                   "the game runs until it ends or Ctrl+C\n";
        bool said = false;
        for (int waited = 0; waited < 5000 && !said; waited += 20) {
            said = ReadFile(run.directory + "/err.txt") == notice;
            usleep(20 * 1000);
        }
        EXPECT_TRUE(said) << ReadFile(run.directory + "/err.txt");
        usleep(300 * 1000);
        pane.SendKeys("C-c");
        ASSERT_TRUE(pane.WaitForExit());
        EXPECT_EQ(ReadFile(run.directory + "/err.txt"), notice) << "said once only";
        EXPECT_EQ(pane.Modes(), kNormalModes);
    }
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
        usleep(200 * 1000);
        pane.Kill();
        std::string status;
        for (int waited = 0; waited < 5000 && status.empty(); waited += 20) {
            status = ReadFile(run.directory + "/status.txt");
            usleep(20 * 1000);
        }
        EXPECT_EQ(status, "129\n");
    }
}

}  // namespace
