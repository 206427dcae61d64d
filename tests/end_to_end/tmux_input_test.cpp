// The built program in tmux, its input: mouse reports and key bytes sent
// in as a terminal sends them, with their timing, and what the game saw.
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


TEST(TmuxInputTest, MouseReportsMoveTheCursorAndClick) {
    GRIDHOST_NEEDS("tmux");
    ProgramRun run(kProbe);
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Lfalse Rfalse P1,1"));
    pane.SendBytes("\x1b[<35;11;6M");
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Lfalse Rfalse P11,6")) << Row(pane, 1);
    EXPECT_EQ(Row(pane, 5).substr(0, 11), "          @");
    // The '@' in yellow on blue: console 14 and 9, the terminal's 93 and 104.
    EXPECT_NE(pane.Capture(true).find("\x1b[93m\x1b[104m@"), std::string::npos);

    pane.SendBytes("\x1b[<0;11;6M");
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Ltrue Rfalse P11,6")) << Row(pane, 1);
    pane.SendBytes("\x1b[<32;30;7M");  // a drag, beyond the grid's width is fine too
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C0 Ltrue Rfalse P30,7")) << Row(pane, 1);
    pane.SendBytes("\x1b[<0;30;7m\x1b[<2;30;7M");
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C1 Lfalse Rtrue P30,7")) << Row(pane, 1);
    pane.SendBytes("\x1b[<2;30;7m\x1b[<35;200;7M");
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C1 Lfalse Rfalse P200,7")) << Row(pane, 1);
    // A click quicker than a poll: press and release in one read.
    pane.SendBytes("\x1b[<0;40;9M\x1b[<0;40;9m");
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0 C2 Lfalse Rfalse P40,9")) << Row(pane, 1);
}

TEST(TmuxInputTest, EveryPressIsSeenOnceAndAHeldKeyOnce) {
    GRIDHOST_NEEDS("tmux");
    ProgramRun run(kProbe);
    TmuxPane& pane = *run.pane;
    ASSERT_TRUE(WaitForRow(pane, 1, "E0 X0"));
    SendApart(pane, "\r\r\r");  // sent together (a slow link): three presses
    SendApart(pane, "\r");
    SendApart(pane, "\n");        // LF counts as Enter as well
    ASSERT_TRUE(WaitForRow(pane, 1, "E5 X0")) << Row(pane, 1);
    // A paste's line breaks are not presses.
    pane.SendBytes("\x1b[200~one\rtwo\r\x1b[201~");
    usleep(200 * 1000);
    EXPECT_EQ(Row(pane, 1).substr(0, 5), "E5 X0");
    // Escape alone, three times: the third ends the run.
    SendApart(pane, "\x1b");
    ASSERT_TRUE(WaitForRow(pane, 1, "E5 X1")) << Row(pane, 1);
    SendApart(pane, "\x1b");
    ASSERT_TRUE(WaitForRow(pane, 1, "E5 X2")) << Row(pane, 1);
    pane.SendBytes("\x1b");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

// Keys typed at the terminal tmux runs in, not sent into the pane: only
// so does tmux's own escape-time (500 ms unless set) come between.
TEST(TmuxInputTest, EscapeTapsAndAHoldCountAsPressedAtTmuxsDefaultEscapeTime) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    const std::string& directory = scratch.Path();
    WriteFile(directory + "/FilesToLoad.lua",
              "local n = 0\n"
              "function Update() if IsEscapePressed() then n = n + 1 end end\n"
              "function Draw() Clear() local s = 'X' .. n .. '.'\n"
              "  for i = 1, #s do DrawSquare(i, 1, s:sub(i, i), Colors.White, Colors.Black) end end\n");
    WriteFile(directory + "/tmux.conf", "set -g status off\n");
    const std::string socket = "gridhost-escape-" + std::to_string(getpid());
    const std::string tmux = "tmux -L " + socket + " -f '" + directory + "/tmux.conf'";
    ChildOptions options;
    options.columns = 90;
    options.rows = 30;
    options.launcher = {"/bin/sh", "-c"};
    PtyChild terminal(tmux + " new-session -s main " + GridhostProgram(), directory, options);
    const auto count = [&] {
        const std::string screen = RunCommand(tmux + " capture-pane -p -t main");
        const std::size_t at = screen.find('X');
        return at == std::string::npos ? std::string() : screen.substr(at, screen.find('.', at) - at);
    };
    const auto settle = [&](const std::string& expected) {
        for (int waited = 0; waited < 3000 && count() != expected; waited += 100) {
            terminal.ReadFor(100);
        }
        return count();
    };
    ASSERT_EQ(settle("X0"), "X0") << "the game did not start in tmux";
    struct Case {
        const char* name;
        std::vector<int> atMs;  // when the terminal sends an Escape
        int presses;
    };
    // X's default repeat: first after 660 ms, then 25 a second.
    const auto held = [](int ms) {
        std::vector<int> at = {0};
        for (int repeat = 660; repeat < ms; repeat += 40) {
            at.push_back(repeat);
        }
        return at;
    };
    const Case cases[] = {
        {"two taps 150 ms apart", {0, 150}, 2},
        {"two taps 300 ms apart", {0, 300}, 2},
        {"held for 1 s", held(1000), 1},
        // tmux sends the first two repeats as a pair and the third alone,
        // its escape-time later.
        {"held for 0.75 s", held(750), 1},
    };
    int total = 0;
    for (const Case& c : cases) {
        int now = 0;
        for (int at : c.atMs) {
            terminal.ReadFor(at - now);
            terminal.Write("\x1b");
            now = at;
        }
        total += c.presses;
        const std::string expected = "X" + std::to_string(total);
        EXPECT_EQ(settle(expected), expected) << c.name;
        // Nor does a press come late: a multiplexer's held-back repeat
        // comes an escape-time after the rest.
        terminal.ReadFor(1500);
        EXPECT_EQ(count(), expected) << c.name << ", a while later";
        total = std::stoi("0" + count().substr(1));
    }
    RunCommand(tmux + " kill-server");
}

}  // namespace
