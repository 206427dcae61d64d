// The built program in tmux: its boxes (clicked, and their reports left on
// the screen), and what it prints and writes for the debugger, with and
// without a terminal.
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
#include "tests/support/needed_programs.h"

namespace {

// A box's report stays on the screen after the exit. Its text is the
// script's, so it is written as the box shows it: sequences in an error
// text, or in a data file's bytes that Lua quotes, must not turn the
// alternate screen, the mouse or a hidden cursor on for the shell.
TEST(TmuxEndToEndTest, ABoxReportShowsControlBytesAndChangesNoMode) {
    GRIDHOST_NEEDS("tmux");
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
    GRIDHOST_NEEDS("tmux");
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

TEST(TmuxEndToEndTest, PrintedTextIsKeptOffThePictureAndShownAfterwards) {
    GRIDHOST_NEEDS("tmux");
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
    GRIDHOST_NEEDS("tmux");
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
    GRIDHOST_NEEDS("tmux");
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
    GRIDHOST_NEEDS("tmux");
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
    GRIDHOST_NEEDS("tmux");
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

}  // namespace
