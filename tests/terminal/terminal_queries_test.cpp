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
    EXPECT_EQ(ReadFile(directory + "/err.txt"), "Lua error!: no terminal here\n");
    // Standard output that is not a terminal is left alone.
    EXPECT_EQ(ReadFile(directory + "/out.txt"), "to standard output\n");
}

}  // namespace
