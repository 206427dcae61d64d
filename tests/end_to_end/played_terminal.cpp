#include "tests/end_to_end/played_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>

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

SlowLink::SlowLink(PtyChild& terminal, int roundTripMs)
    : terminal(terminal), roundTripMs(roundTripMs), scanned(0), answers(0) {}

void SlowLink::Arrive(std::int64_t at, const std::string& bytes) {
    // After all that arrives at the same time or before, in order.
    const auto later = std::find_if(arriving.begin(), arriving.end(),
                                    [at](const std::pair<std::int64_t, std::string>& next) { return next.first > at; });
    arriving.insert(later, std::make_pair(at, bytes));
}

void SlowLink::Type(const std::string& bytes) {
    Arrive(NowMs() + roundTripMs / 2, bytes);
}

void SlowLink::Pump(int waitMs) {
    std::int64_t now = NowMs();
    if (!arriving.empty()) {
        waitMs = static_cast<int>(std::clamp<std::int64_t>(arriving.front().first - now, 0, waitMs));
    }
    terminal.ReadFor(std::max(waitMs, 1));
    now = NowMs();
    // Each question is read here as the program writes it; it reaches the
    // terminal half a round trip later, and its answer the program half a
    // round trip after that.
    const std::string& output = terminal.Output();
    for (;;) {
        const std::size_t position = output.find("\x1b[6n", scanned);
        const std::size_t attributes = output.find("\x1b[c", scanned);
        const std::size_t first = std::min(position, attributes);
        if (first == std::string::npos) {
            break;
        }
        Arrive(now + roundTripMs,
               first == position ? "\x1b[1;1R" : "\x1b[?64;1;2;6;9;15;16;17;18;21;22c");
        ++answers;
        scanned = first + 3;
    }
    while (!arriving.empty() && arriving.front().first <= now) {
        terminal.Write(arriving.front().second);
        arriving.erase(arriving.begin());
    }
}

void SlowLink::Play(int ms) {
    for (const std::int64_t end = NowMs() + ms; NowMs() < end;) {
        Pump(static_cast<int>(std::min<std::int64_t>(10, end - NowMs())));
    }
}

bool SlowLink::PlayUntil(const std::string& text, int timeoutMs, std::size_t from) {
    for (const std::int64_t end = NowMs() + timeoutMs; terminal.Output().find(text, from) == std::string::npos;) {
        if (NowMs() >= end) {
            return false;
        }
        Pump(10);
    }
    return true;
}

bool SlowLink::PlayUntilFile(const std::string& path, const std::string& text, int timeoutMs) {
    for (const std::int64_t end = NowMs() + timeoutMs; ReadFile(path) != text;) {
        if (NowMs() >= end) {
            return false;
        }
        Pump(20);
    }
    return true;
}

bool SlowLink::PlayUntilExit(int timeoutMs) {
    for (const std::int64_t end = NowMs() + timeoutMs; !terminal.WaitForExit(0);) {
        if (NowMs() >= end) {
            return false;
        }
        Pump(10);
    }
    return true;
}

std::string ReadSlowLeftInto(const std::string& file) {
    return "sleep 1.5; " + ReadLeftInto(file);
}
