// The program's ways out to the shell under the kitty keyboard protocol,
// where the terminal's driver sees no signal keys: Ctrl+C, Ctrl+Z and
// Ctrl+\ reach the whole foreground job, also while a script keeps the frame
// loop busy, and nothing the terminal sent is left for the shell to read.
// The test plays the terminal on a pseudo-terminal and reads every byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

#include "tests/end_to_end/played_terminal.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/program.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/pty_child.h"

namespace {

TEST(TerminalQueriesTest, UnderTheKittyProtocolCtrlCStillInterrupts) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(GridhostProgram(), directory, QueriesTerminal(directory));
    ASSERT_TRUE(AnswerAsKitty(terminal));
    const std::size_t before = terminal.Output().size();
    terminal.Write("\x1b[99;5u");
    const int status = ExitStatus(terminal);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // Restored on the way out: flags popped, then the screen left.
    const std::size_t pop = terminal.Output().find(kPop, before);
    ASSERT_NE(pop, std::string::npos);
    EXPECT_NE(terminal.Output().find(kLeaveScreen, pop), std::string::npos);
}

TEST(TerminalQueriesTest, UnderTheKittyProtocolCtrlZAndCtrlCReachTheWholeForegroundJob) {
  for (const char* game : {kCounter, kBusy}) {
    SCOPED_TRACE(game == kBusy ? "while a script runs" : "between polls");
    if (game == kBusy && !kSignalsCutBusyScripts) {
        continue;
    }
    const ScriptDirectory script(game);
    const std::string& directory = script.scratch.Path();
    // The shell running the program stops with it and ends with it, as it
    // does when the terminal's driver sends the signals.
    PtyChild terminal(ShellScript(directory, "sh -c '@; echo after > after.txt'\n"
                                             "echo \"stopped $?\" > status.txt\n"
                                             "fg\n"),
                      directory, QueriesTerminal(directory));
    ASSERT_TRUE(AnswerAsKitty(terminal));
    terminal.ReadFor(200);
    std::size_t mark = terminal.Output().size();
    terminal.Write("\x1b[122;5u");  // Ctrl+Z
    ASSERT_TRUE(terminal.WaitForOutput(kPop, 3000, mark));
    mark = terminal.Output().find(kPop, mark);
    terminal.ReadFor(50);
    terminal.Write(kDeviceAnswer);
    ASSERT_TRUE(WaitForFile(terminal, directory + "/status.txt", "stopped 148\n"))
        << "the shell around the program did not stop: " << ReadFile(directory + "/status.txt");
    if (game == kBusy) {
        // Still busy after fg, it cannot set the terminal up again: the
        // terminal's driver has the signal keys meanwhile.
        terminal.ReadFor(300);
        terminal.Write("\x03");
    } else {
        ASSERT_TRUE(terminal.WaitForOutput(kPush, 3000, mark)) << "not set up again after fg";
        terminal.ReadFor(200);
        terminal.Write("\x1b[99;5u");  // Ctrl+C
        terminal.ReadFor(50);
        terminal.Write(kDeviceAnswer);
    }
    // The job dies of the interrupt, and so does the script waiting for it
    // (sh does that for a foreground job killed by SIGINT).
    const int status = ExitStatus(terminal);
    ASSERT_NE(status, -1) << "still running after Ctrl+C";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "") << "the shell went on after Ctrl+C";
  }
}

// Ctrl+\ too, and all of them within a few polls' time also while the
// script keeps the frame loop from polling for seconds.
TEST(TerminalQueriesTest, UnderTheKittyProtocolTheSignalKeysCutABusyScript) {
    if (!kSignalsCutBusyScripts) {
        GTEST_SKIP() << "no signal reaches a busy script under ThreadSanitizer";
    }
    const struct {
        const char* key;
        int signal;
    } keys[] = {{"\x1b[99;5u", SIGINT}, {"\x1b[92;5u", SIGQUIT}, {"\x1b[99;5:1u", SIGINT}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.signal);
        const ScriptDirectory script(kBusy);
        const std::string& directory = script.scratch.Path();
        ChildOptions options = QueriesTerminal(directory);
        options.launcher = {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""};
        PtyChild terminal(GridhostProgram(), directory, options);
        ASSERT_TRUE(AnswerAsKitty(terminal));
        terminal.ReadFor(300);
        terminal.Write(key.key);
        terminal.ReadFor(50);
        terminal.Write(kDeviceAnswer);
        const int status = ExitStatus(terminal);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), key.signal);
        EXPECT_TRUE(SameSettings(terminal.Settings(), terminal.SettingsBefore()));
    }
}

TEST(TerminalQueriesTest, KeyReleasesInFlightWhenTheFlagsArePoppedAreNotLeftToTheShell) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(ShellScript(directory, "@\n" + ReadLeftInto("stopped.txt") + "fg\n" +
                                                 ReadLeftInto("ended.txt") + "echo done > done.txt\n"),
                      directory, QueriesTerminal(directory));
    ASSERT_TRUE(AnswerAsKitty(terminal));
    // A fast Ctrl+Z: the releases of Z and Ctrl are on their way.
    std::size_t mark = terminal.Output().size();
    terminal.Write("\x1b[122;5u");
    PopWithReleasesInFlight(terminal, mark, "\x1b[122;5:3u\x1b[57442;5:3u");
    ASSERT_TRUE(terminal.WaitForOutput(kPush, 3000, terminal.Output().find(kPop, mark)))
        << "not set up again after fg";
    terminal.ReadFor(100);
    // Escape ends the program; its release is on its way.
    mark = terminal.Output().size();
    terminal.Write("\x1b[27u");
    PopWithReleasesInFlight(terminal, mark, "\x1b[27;1:3u");
    ASSERT_TRUE(WaitForFile(terminal, directory + "/done.txt", "done\n"));
    EXPECT_EQ(ReadFile(directory + "/stopped.txt"), "");
    EXPECT_EQ(ReadFile(directory + "/ended.txt"), "");
    // The shell's own word on the stop goes there too.
    EXPECT_NE(ReadFile(directory + "/stderr.txt").find("enters=0\n"), std::string::npos);
}

TEST(TerminalQueriesTest, AnswersToAProgramThatEndsBeforeTheyComeAreNotLeftToTheShell) {
    const ScriptDirectory script("function Update() return true end\nfunction Draw() end\n");
    const std::string& directory = script.scratch.Path();
    PtyChild terminal(ShellScript(directory, "@\n" + ReadLeftInto("left.txt") + "echo done > done.txt\n"),
                      directory, QueriesTerminal(directory));
    ASSERT_TRUE(terminal.WaitForOutput(kQuery));
    const std::size_t asked = terminal.Output().find(kQuery) + sizeof kQuery - 1;
    // The answers cross a link slower than the script's one update: the
    // way out waits for them, and asks nothing more, as nothing else of
    // the terminal's can be on its way.
    terminal.ReadFor(80);
    terminal.Write(kKittyAnswer);
    ASSERT_TRUE(WaitForFile(terminal, directory + "/done.txt", "done\n"));
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "");
    EXPECT_EQ(terminal.Output().find("\x1b[c", asked), std::string::npos);
}

TEST(TerminalQueriesTest, CtrlZThroughAWrapperAsksNothingOnceTheShellMayRead) {
    const ScriptDirectory script(kCounter);
    const std::string& directory = script.scratch.Path();
    // A wrapper script stops at once with Ctrl+Z, and the shell takes the
    // terminal back while the program may still be on its way out.
    PtyChild terminal(ShellScript(directory, "sh -c '@; echo after > after.txt'\n"
                                             "echo \"stopped $?\" > status.txt\n" +
                                                 ReadLeftInto("left.txt") + "fg\n"),
                      directory, QueriesTerminal(directory));
    ASSERT_TRUE(terminal.WaitForOutput(kQuery));
    terminal.Write(kDeviceAnswer);  // no keyboard protocol: Ctrl+Z is a byte
    ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen));
    terminal.ReadFor(100);
    // The mouse moves just before: more of its reports may be on their way.
    terminal.Write("\x1b[<35;10;5M");
    terminal.ReadFor(50);
    std::size_t mark = terminal.Output().size();
    terminal.Write("\x1a");
    // Asked while the whole job still runs; answered a link delay later.
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[c", 3000, mark)) << "no question before the stop";
    terminal.ReadFor(100);
    terminal.Write(kDeviceAnswer);
    ASSERT_TRUE(WaitForFile(terminal, directory + "/status.txt", "stopped 148\n"))
        << "the shell around the program did not stop: " << ReadFile(directory + "/status.txt");
    mark = terminal.Output().size();
    // After fg: the picture again, and keys work.
    ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen, 3000, mark)) << "not set up again after fg";
    terminal.ReadFor(100);
    Press(terminal, "\r");
    terminal.Write("\x1b");
    ASSERT_TRUE(terminal.WaitForOutput(kLeaveScreen, 3000, mark));
    terminal.Write(kDeviceAnswer);
    ASSERT_NE(ExitStatus(terminal), -1) << "still running";
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "") << "typed at the prompt";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "after\n");
    EXPECT_NE(ReadFile(directory + "/stderr.txt").find("enters=1\n"), std::string::npos);
}

// The process's state letter as the system shows it ('T' when stopped).
char ProcessState(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// The first child of `pid`, or -1.
pid_t ChildOf(pid_t pid) {
    const std::string children = ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

// kill -TSTP and kill -CONT at once: the continue lands while the stop's
// restore is still showing what the script printed (megabytes, which the
// terminal takes slowly), before the stop itself. The stop is then over
// before it began: the program runs on and sets the terminal up again. It
// runs as a shell's job, as a user's program does (a process group with no
// shell around it the system never stops).
TEST(TerminalQueriesTest, AStopOvertakenByAContinueLeavesTheProgramRunning) {
    const ScriptDirectory script(R"(
local line = string.rep('x', 1023)
function Update()
  for i = 1, 2048 do print(line) end
  if IsEscapePressed() then return true end
end
function Draw() end
)");
    const std::string& directory = script.scratch.Path();
    ChildOptions options;
    options.standardError = directory + "/stderr.txt";
    PtyChild terminal(ShellScript(directory, "@\necho \"ended $?\" > status.txt\n"), directory, options);
    ASSERT_TRUE(terminal.WaitForOutput(kEnterScreen));
    const pid_t program = ChildOf(terminal.Pid());
    ASSERT_GT(program, 0);
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        terminal.ReadFor(300);  // megabytes printed meanwhile
        const std::size_t mark = terminal.Output().size();
        kill(program, SIGTSTP);
        ASSERT_TRUE(terminal.WaitForOutput(kLeaveScreen, 3000, mark)) << "no restore";
        kill(program, SIGCONT);
        const bool again = terminal.WaitForOutput(kEnterScreen, 10000, terminal.Output().find(kLeaveScreen, mark));
        ASSERT_EQ(ReadFile(directory + "/status.txt"), "") << "the program stopped, and its shell went on";
        ASSERT_NE(ProcessState(program), 'T') << "left stopped";
        ASSERT_TRUE(again) << "not set up again";
    }
    terminal.ReadFor(100);
    Press(terminal, "\x1b");
    ASSERT_TRUE(WaitForFile(terminal, directory + "/status.txt", "ended 0\n")) << ReadFile(directory + "/status.txt");
}

}  // namespace
