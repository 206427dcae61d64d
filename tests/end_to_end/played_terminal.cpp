#include "tests/end_to_end/played_terminal.h"

#include <gtest/gtest.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/program.h"

// The terminal the test plays: 90 x 30, answering nothing by itself; the
// program's standard error goes to stderr.txt in `directory`.
ChildOptions QueriesTerminal(const std::string& directory) {
    ChildOptions options;
    options.columns = 90;
    options.rows = 30;
    options.answerDeviceAttributes = false;
    options.standardError = directory + "/stderr.txt";
    return options;
}

// The wait status once the program has ended, or -1 after `timeoutMs`.
int ExitStatus(PtyChild& terminal, int timeoutMs) {
    return terminal.WaitForExit(timeoutMs) ? terminal.Status() : -1;
}

// Answers the start-up queries as kitty does; true once the program has
// pushed its keyboard flags.
bool AnswerAsKitty(PtyChild& terminal) {
    if (!terminal.WaitForOutput(kQuery)) {
        return false;
    }
    terminal.Write(kKittyAnswer);
    return terminal.WaitForOutput(kPush);
}

// Sends `bytes`, then gives the frame loop a few polls to see them.
// Presses apart as a hand makes them: sooner, without release reports, the
// bytes would be a key held down and repeating.
void Press(PtyChild& terminal, const std::string& bytes) {
    terminal.Write(bytes);
    terminal.ReadFor(150);
}

// A job-control shell script around the program, as a user's shell is:
// `lines` run with @ standing for the program, in the script's directory.
std::string ShellScript(const std::string& directory, const std::string& lines) {
    std::string text = "#!/bin/sh\nset -m\n" + lines;
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, GridhostProgram());
    }
    const std::string path = directory + "/run.sh";
    WriteFile(path, text);
    RunCommand("chmod +x '" + path + "'");
    return path;
}

// Reads the program's output until `path` holds `text`.
bool WaitForFile(PtyChild& terminal, const std::string& path, const std::string& text) {
    for (int waited = 0; waited < 5000; waited += 20) {
        if (ReadFile(path) == text) {
            return true;
        }
        terminal.ReadFor(20);
    }
    return false;
}

// Plays kitty on a link slow enough that what it sent before it took the
// flags' pop in arrives after the pop went out: it waits for the pop after
// `from`, then sends `inFlight` a link delay later, and then, as a terminal
// answers in order, the device attributes if they were asked for after the
// pop.
void PopWithReleasesInFlight(PtyChild& terminal, std::size_t from, const std::string& inFlight) {
    ASSERT_TRUE(terminal.WaitForOutput(kPop, 3000, from));
    const std::size_t pop = terminal.Output().find(kPop, from);
    terminal.ReadFor(100);
    terminal.Write(inFlight);
    if (terminal.Output().find("\x1b[c", pop) != std::string::npos) {
        terminal.Write(kDeviceAnswer);
    }
}

// After each way out the shell reads what is waiting, as its prompt would,
// into `file`.
std::string ReadLeftInto(const std::string& file) {
    return "stty -icanon -echo min 0 time 3; cat -v > " + file + "\n";
}
