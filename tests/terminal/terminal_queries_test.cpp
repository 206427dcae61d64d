// What the program asks the terminal at start and how it uses the answer:
// the kitty keyboard protocol where the terminal has it, legacy keys where
// it does not, and a bounded wait where it answers nothing. The test plays
// the terminal on a pseudo-terminal and reads every byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

#include "tests/terminal/pty_terminal.h"
#include "tests/terminal/tmux_pane.h"

namespace {

const char kQuery[] = "\x1b[?u\x1b[c";
const char kKittyAnswer[] = "\x1b[?0u\x1b[?62;22c";
const char kDeviceAnswer[] = "\x1b[?62;22c";
const char kPush[] = "\x1b[>11u";
const char kPop[] = "\x1b[<u";
const char kEnterScreen[] = "\x1b[?1049h";
const char kLeaveScreen[] = "\x1b[?1049l";

// Counts Enter presses; on Escape reports them on standard error and ends.
const char kCounter[] = R"(
local enters = 0
function Update()
  if IsEnterPressed() then enters = enters + 1 end
  if IsEscapePressed() then WriteDebug('enters=' .. enters) return true end
end
function Draw() end
)";

// A scratch directory holding `script` as the start file.
struct ScriptDirectory {
    explicit ScriptDirectory(const std::string& script) : scratch("queries") {
        WriteFile(scratch.path + "/FilesToLoad.lua", script);
    }
    ScratchDirectory scratch;
};

// Sends `bytes`, then gives the frame loop a few polls to see them.
// Presses apart as a hand makes them: sooner, without release reports, the
// bytes would be a key held down and repeating.
void Press(PtyTerminal& terminal, const std::string& bytes) {
    terminal.Send(bytes);
    terminal.Drain(150);
}

TEST(TerminalQueriesTest, AKittyTerminalGetsExactKeysPushedInsideTheAlternateScreen) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush));
    EXPECT_LT(terminal.Output().find(kEnterScreen), terminal.Output().find(kPush));

    // Held: a press and repeats are one press; keypad Enter counts too.
    Press(terminal, "\x1b[13u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:3u");
    Press(terminal, "\x1b[57414;129u");  // Num Lock on
    Press(terminal, "\x1b[57414;129:3u");
    // A tap quicker than a poll: press and release in one read.
    Press(terminal, "\x1b[13u\x1b[13;1:3u");
    // Under these flags a bare carriage return is not sent; if one comes,
    // it still counts.
    Press(terminal, "\r");
    Press(terminal, "\x1b[27u");
    const int status = terminal.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=4\n");
    // Popped before the alternate screen is left.
    const std::size_t pop = terminal.Output().rfind(kPop);
    ASSERT_NE(pop, std::string::npos);
    EXPECT_LT(pop, terminal.Output().rfind(kLeaveScreen));
}

TEST(TerminalQueriesTest, AKeyHeldWhenTheBoxOpensDoesNotCloseIt) {
    const ScriptDirectory script("function Update() if IsEnterPressed() then error('held', 0) end end\n"
                                            "function Draw() end\n");
    const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush));
    terminal.Send("\x1b[13u");
    ASSERT_TRUE(terminal.WaitFor("[  OK  ]"));
    // The held key repeats, then is let go: the box stays.
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:3u");
    terminal.Drain(200);
    EXPECT_EQ(terminal.WaitForExit(0), -1) << "the box closed on a repeat";
    // A new press closes it.
    terminal.Send("\x1b[13u");
    const int status = terminal.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalQueriesTest, UnderTheKittyProtocolCtrlCStillInterrupts) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush));
    const std::size_t before = terminal.Output().size();
    terminal.Send("\x1b[99;5u");
    const int status = terminal.WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // Restored on the way out: flags popped, then the screen left.
    const std::size_t pop = terminal.Output().find(kPop, before);
    ASSERT_NE(pop, std::string::npos);
    EXPECT_NE(terminal.Output().find(kLeaveScreen, pop), std::string::npos);
}

// A job-control shell script around the program, as a user's shell is:
// `lines` run with @ standing for the program, in the script's directory.
std::string ShellScript(const std::string& directory, const std::string& lines) {
    std::string text = "#!/bin/sh\nset -m\n" + lines;
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, GridhostBinary());
    }
    const std::string path = directory + "/run.sh";
    WriteFile(path, text);
    RunCommand("chmod +x '" + path + "'");
    return path;
}

// Reads the program's output until `path` holds `text`.
bool WaitForFile(PtyTerminal& terminal, const std::string& path, const std::string& text) {
    for (int waited = 0; waited < 5000; waited += 20) {
        if (ReadFile(path) == text) {
            return true;
        }
        terminal.Drain(20);
    }
    return false;
}

// Plays kitty on a link slow enough that what it sent before it took the
// flags' pop in arrives after the pop went out: it waits for the pop after
// `from`, then sends `inFlight` a link delay later, and then, as a terminal
// answers in order, the device attributes if they were asked for after the
// pop.
void PopWithReleasesInFlight(PtyTerminal& terminal, std::size_t from, const std::string& inFlight) {
    ASSERT_TRUE(terminal.WaitFor(kPop, 3000, from));
    const std::size_t pop = terminal.Output().find(kPop, from);
    terminal.Drain(100);
    terminal.Send(inFlight);
    if (terminal.Output().find("\x1b[c", pop) != std::string::npos) {
        terminal.Send(kDeviceAnswer);
    }
}

TEST(TerminalQueriesTest, UnderTheKittyProtocolCtrlZAndCtrlCReachTheWholeForegroundJob) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.path;
    // The shell running the program stops with it and ends with it, as it
    // does when the terminal's driver sends the signals.
    PtyTerminal terminal(directory,
                         ShellScript(directory, "sh -c '@; echo after > after.txt'\n"
                                                "echo \"stopped $?\" > status.txt\n"
                                                "fg\n"));
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush));
    std::size_t mark = terminal.Output().size();
    terminal.Send("\x1b[122;5u");  // Ctrl+Z
    ASSERT_TRUE(terminal.WaitFor(kPop, 3000, mark));
    mark = terminal.Output().find(kPop, mark);
    terminal.Drain(50);
    terminal.Send(kDeviceAnswer);
    ASSERT_TRUE(WaitForFile(terminal, directory + "/status.txt", "stopped 148\n"))
        << "the shell around the program did not stop: " << ReadFile(directory + "/status.txt");
    ASSERT_TRUE(terminal.WaitFor(kPush, 3000, mark)) << "not set up again after fg";
    terminal.Send("\x1b[99;5u");  // Ctrl+C
    terminal.Drain(50);
    terminal.Send(kDeviceAnswer);
    // The job dies of the interrupt, and so does the script waiting for it
    // (sh does that for a foreground job killed by SIGINT).
    const int status = terminal.WaitForExit();
    ASSERT_NE(status, -1) << "still running after Ctrl+C";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "") << "the shell went on after Ctrl+C";
}

TEST(TerminalQueriesTest, KeyReleasesInFlightWhenTheFlagsArePoppedAreNotLeftToTheShell) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.path;
    // After each way out the shell reads what is waiting, as its prompt
    // would.
    const char readLeft[] = "stty -icanon -echo min 0 time 3; cat -v > ";
    PtyTerminal terminal(directory, ShellScript(directory, std::string("@\n") + readLeft + "stopped.txt\n" +
                                                               "fg\n" + readLeft + "ended.txt\n" +
                                                               "echo done > done.txt\n"));
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush));
    // A fast Ctrl+Z: the releases of Z and Ctrl are on their way.
    std::size_t mark = terminal.Output().size();
    terminal.Send("\x1b[122;5u");
    PopWithReleasesInFlight(terminal, mark, "\x1b[122;5:3u\x1b[57442;5:3u");
    ASSERT_TRUE(terminal.WaitFor(kPush, 3000, terminal.Output().find(kPop, mark)))
        << "not set up again after fg";
    terminal.Drain(100);
    // Escape ends the program; its release is on its way.
    mark = terminal.Output().size();
    terminal.Send("\x1b[27u");
    PopWithReleasesInFlight(terminal, mark, "\x1b[27;1:3u");
    ASSERT_TRUE(WaitForFile(terminal, directory + "/done.txt", "done\n"));
    EXPECT_EQ(ReadFile(directory + "/stopped.txt"), "");
    EXPECT_EQ(ReadFile(directory + "/ended.txt"), "");
    // The shell's own word on the stop goes there too.
    EXPECT_NE(ReadFile(directory + "/stderr.txt").find("enters=0\n"), std::string::npos);
}

TEST(TerminalQueriesTest, AKittyAnswerAfterTheWaitStillBringsExactKeys) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    // A link with more round trip than the program waits: the picture
    // starts with legacy keys.
    ASSERT_TRUE(terminal.WaitFor(kEnterScreen));
    terminal.Drain(100);
    EXPECT_EQ(terminal.Output().find(kPush), std::string::npos);
    const std::size_t mark = terminal.Output().size();
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush, 3000, mark)) << "the late answer was not taken";
    // A held Enter is one press now: repeats and the release are exact.
    Press(terminal, "\x1b[13u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:3u");
    terminal.Send("\x1b[27u");
    terminal.Drain(50);
    terminal.Send(kDeviceAnswer);  // to the question after the pop
    const int status = terminal.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=1\n");
    const std::size_t pop = terminal.Output().rfind(kPop);
    ASSERT_NE(pop, std::string::npos) << "pushed flags must be popped on the way out";
    EXPECT_GT(pop, terminal.Output().find(kPush));
}

TEST(TerminalQueriesTest, AKittyAnswerAfterTheWaitIsTakenWhileABoxIsOpen) {
    const ScriptDirectory script("error('at start', 0)\n");
    const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
    ASSERT_TRUE(terminal.WaitFor(kQuery));
    ASSERT_TRUE(terminal.WaitFor("[  OK  ]"));
    const std::size_t mark = terminal.Output().size();
    terminal.Send(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitFor(kPush, 3000, mark)) << "the late answer was not taken";
    terminal.Send("\x1b[13u");
    terminal.Drain(50);
    terminal.Send(kDeviceAnswer);
    const int status = terminal.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(terminal.Output().find(kPop, mark), std::string::npos);
}

TEST(TerminalQueriesTest, ATerminalWithoutTheProtocolGetsLegacyKeys) {
    struct Case {
        const char* name;
        const char* answer;
    };
    // Answering only the device attributes, or nothing at all: no flags
    // pushed, and the program goes on either way.
    const Case cases[] = {{"device attributes only", kDeviceAnswer}, {"no answer", ""}};
    for (const Case& c : cases) {
        const ScriptDirectory script(kCounter);
        const std::string& directory = script.scratch.path;
    PtyTerminal terminal(directory, GridhostBinary());
        ASSERT_TRUE(terminal.WaitFor(kQuery)) << c.name;
        terminal.Send(c.answer);
        ASSERT_TRUE(terminal.WaitFor(kEnterScreen)) << c.name;
        Press(terminal, "\r");
        Press(terminal, "\r");
        Press(terminal, "\x1b");
        const int status = terminal.WaitForExit();
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=2\n") << c.name;
        EXPECT_EQ(terminal.Output().find(kPush), std::string::npos) << c.name;
        EXPECT_EQ(terminal.Output().find(kPop), std::string::npos) << c.name;
    }
}

TEST(TerminalQueriesTest, WithoutATerminalBoxesGoToStandardErrorAndNothingWaits) {
    const ScriptDirectory script("print('to standard output')\nerror('no terminal here', 0)\n");
    const std::string& directory = script.scratch.path;
    const std::string status =
        RunCommand("cd '" + directory + "' && " + GridhostBinary() + " </dev/null >out.txt 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n");
    EXPECT_EQ(ReadFile(directory + "/err.txt"),
              "gridhost: standard input is not a terminal, so nothing is shown and no key is read; "
              "the game runs until it ends or Ctrl+C\n"
              "Lua error!: no terminal here\n");
    // Standard output that is not a terminal is left alone.
    EXPECT_EQ(ReadFile(directory + "/out.txt"), "to standard output\n");
}

}  // namespace
