// What the program asks the terminal at start and how it uses the answer:
// the kitty keyboard protocol where the terminal has it, legacy keys where
// it does not or until it answers, and a bounded wait at the end where the
// answers have not come. The test plays the terminal on a
// pseudo-terminal and reads every byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

#include "tests/end_to_end/played_terminal.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/program.h"
#include "tests/support/pty_child.h"

namespace {

TEST(TerminalQueriesTest, AKittyTerminalGetsExactKeysPushedInsideTheAlternateScreen) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
    ASSERT_TRUE(AnswerAsKitty(terminal));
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
    const int status = ExitStatus(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=4\n");
    // Popped before the alternate screen is left.
    const std::size_t pop = terminal.Output().rfind(kPop);
    ASSERT_NE(pop, std::string::npos);
    EXPECT_LT(pop, terminal.Output().rfind(kLeaveScreen));
}

// What a game sees first: the globals, sorted, and how many searchers
// require has; Escape ends it. With `require`, the gridhost module first.
std::string GlobalsGame(bool require) {
    return std::string(require ? "local gridhost = require('gridhost')\n" : "") + R"(
local names = {}
for name in pairs(_G) do names[#names + 1] = name end
table.sort(names)
WriteDebug(table.concat(names, " ") .. " loaders=" .. #package.loaders)
function Update() return IsEscapePressed() end
function Draw() end
)";
}

// The globals of the script environment and Lua's own, and no others.
const char kGlobals[] =
    "Clear Colors DrawSquare GetCursorPosition HEIGHT IsEnterPressed IsEscapePressed IsLeftMouseClicked "
    "IsLeftMousePressed IsRightMousePressed LoadFile WIDTH WriteDebug _G _VERSION assert collectgarbage "
    "coroutine debug dofile error gcinfo getfenv getmetatable io ipairs load loadfile loadstring math module "
    "newproxy next os package pairs pcall print rawequal rawget rawset require select setfenv setmetatable "
    "string table tonumber tostring type unpack xpcall loaders=4\n";

TEST(TerminalQueriesTest, AGameWithoutTheGridhostModuleSeesAndIsSentWhatItAlwaysWas) {
    // Kitty's flags for a game that reads every key: pushed so, or, when
    // kitty answered before the game asked, changed in their place.
    const std::string everyKeyPushed = "\x1b[>27u";
    const std::string everyKeyChanged = "\x1b[=27;1u";
    std::string without;
    for (const bool require : {false, true}) {
        const ScriptDirectory script(GlobalsGame(require));
        const std::string& directory = script.scratch.Path();
        PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
        ASSERT_TRUE(terminal.WaitForOutput(kQuery)) << require;
        terminal.Write(kKittyAnswer);
        ASSERT_TRUE(terminal.WaitForOutput(require ? everyKeyPushed : kPush)) << require;
        Press(terminal, "\x1b[27u");
        ASSERT_GE(ExitStatus(terminal), 0) << require;
        // Requiring the module adds no global either.
        EXPECT_EQ(ReadFile(directory + "/stderr.txt"), kGlobals) << require;
        // The same bytes but for the flags, which only a game that asks
        // changes, and which are popped as ever.
        std::string sent = terminal.Output();
        if (require) {
            sent.replace(sent.find(everyKeyPushed), everyKeyPushed.size(), kPush);
        }
        EXPECT_EQ(sent.find(everyKeyPushed), std::string::npos) << require;
        EXPECT_EQ(sent.find(everyKeyChanged), std::string::npos) << require;
        EXPECT_LT(sent.find(kPush), sent.rfind(kPop)) << require;
        // Where the push lands among the frames is the answer's timing.
        sent.erase(sent.find(kPush), sizeof kPush - 1);
        if (require) {
            EXPECT_EQ(testing::PrintToString(sent), testing::PrintToString(without));
        }
        without = sent;
    }
}

TEST(TerminalQueriesTest, AKeyHeldWhenTheBoxOpensDoesNotCloseIt) {
    const ScriptDirectory script("function Update() if IsEnterPressed() then error('held', 0) end end\n"
                                            "function Draw() end\n");
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
    ASSERT_TRUE(AnswerAsKitty(terminal));
    terminal.Write("\x1b[13u");
    ASSERT_TRUE(terminal.WaitForOutput("[  OK  ]"));
    // The held key repeats, then is let go: the box stays.
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:3u");
    terminal.ReadFor(200);
    EXPECT_EQ(ExitStatus(terminal, 0), -1) << "the box closed on a repeat";
    // A new press closes it.
    terminal.Write("\x1b[13u");
    const int status = ExitStatus(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalQueriesTest, OnASlowLinkTheAnswerOnTheWayOutIsWaitedForAsLongAsAtStart) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(ShellScript(directory, "@\n" + ReadLeftInto("left.txt") + "echo done > done.txt\n"),
                      directory, QueriesTerminal(directory));
    // A link with a 400 ms round trip: the answer at start comes that late,
    // the one on the way out 700 ms after the question. The mouse moves
    // just before the end, so that more of its reports may be on their way:
    // the question marks their end.
    ASSERT_TRUE(terminal.WaitForOutput(kQuery));
    terminal.ReadFor(400);
    terminal.Write(kDeviceAnswer);
    ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen));
    terminal.ReadFor(100);
    terminal.Write("\x1b[<35;10;5M");
    terminal.ReadFor(50);
    const std::size_t mark = terminal.Output().size();
    terminal.Write("\x1b");
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[c", 3000, mark));
    terminal.ReadFor(700);
    terminal.Write(kDeviceAnswer);
    ASSERT_TRUE(WaitForFile(terminal, directory + "/done.txt", "done\n"));
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "") << "the answer reached the shell";
}

TEST(TerminalQueriesTest, AKittyAnswerAfterTheWaitStillBringsExactKeys) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
    ASSERT_TRUE(terminal.WaitForOutput(kQuery));
    // A link with more round trip than the program waits: the picture
    // starts with legacy keys.
    ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen));
    terminal.ReadFor(100);
    EXPECT_EQ(terminal.Output().find(kPush), std::string::npos);
    const std::size_t mark = terminal.Output().size();
    terminal.Write(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitForOutput(kPush, 3000, mark)) << "the late answer was not taken";
    // A held Enter is one press now: repeats and the release are exact.
    Press(terminal, "\x1b[13u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:2u");
    Press(terminal, "\x1b[13;1:3u");
    terminal.Write("\x1b[27u");
    terminal.ReadFor(50);
    terminal.Write(kDeviceAnswer);  // to the question after the pop
    const int status = ExitStatus(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=1\n");
    const std::size_t pop = terminal.Output().rfind(kPop);
    ASSERT_NE(pop, std::string::npos) << "pushed flags must be popped on the way out";
    EXPECT_GT(pop, terminal.Output().find(kPush));
}

TEST(TerminalQueriesTest, AKittyAnswerAfterTheWaitIsTakenWhileABoxIsOpen) {
    const ScriptDirectory script("error('at start', 0)\n");
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
    ASSERT_TRUE(terminal.WaitForOutput(kQuery));
    ASSERT_TRUE(terminal.WaitForOutput("[  OK  ]"));
    const std::size_t mark = terminal.Output().size();
    terminal.Write(kKittyAnswer);
    ASSERT_TRUE(terminal.WaitForOutput(kPush, 3000, mark)) << "the late answer was not taken";
    terminal.Write("\x1b[13u");
    terminal.ReadFor(50);
    terminal.Write(kDeviceAnswer);
    const int status = ExitStatus(terminal);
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
        const std::string& directory = script.scratch.Path();
        PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
        ASSERT_TRUE(terminal.WaitForOutput(kQuery)) << c.name;
        terminal.Write(c.answer);
        ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen)) << c.name;
        Press(terminal, "\r");
        Press(terminal, "\r");
        Press(terminal, "\x1b");
        const int status = ExitStatus(terminal);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_EQ(ReadFile(directory + "/stderr.txt"), "enters=2\n") << c.name;
        EXPECT_EQ(terminal.Output().find(kPush), std::string::npos) << c.name;
        EXPECT_EQ(terminal.Output().find(kPop), std::string::npos) << c.name;
    }
}

TEST(TerminalQueriesTest, WithoutATerminalBoxesGoToStandardErrorAndNothingWaits) {
    const ScriptDirectory script("print('to standard output')\nerror('no terminal here', 0)\n");
    const std::string& directory = script.scratch.Path();
    const std::string status =
        RunCommand("cd '" + directory + "' && " + GridhostProgram() + " </dev/null >out.txt 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n");
    EXPECT_EQ(ReadFile(directory + "/err.txt"),
              "gridhost: standard input is not a terminal, so nothing is shown and no key is read; "
              "the game runs until it ends or Ctrl+C\n"
              "Lua error!: no terminal here\n");
    // Standard output that is not a terminal is left alone.
    EXPECT_EQ(ReadFile(directory + "/out.txt"), "to standard output\n");
}

}  // namespace
