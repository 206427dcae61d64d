// The program over a slow link (a round trip of 0.3 and 0.6 s, as over SSH
// to the other side of the world): a run that ends within about one round
// trip of its start, however it ends, leaves none of the terminal's late
// answers to the shell; and the way out asks the terminal nothing when no
// answer is awaited, so that it costs no round trip of its own. The test
// plays the terminal at the link's far end on a pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/wait.h>

#include "tests/end_to_end/played_terminal.h"
#include "tests/support/program.h"
#include "tests/support/pty_child.h"

namespace {

// How a run ends, right after it started.
enum class WayOut { AtOnce, CtrlC, CtrlZ, Term, HangUp, Pipe, Interrupt, TwoEscapes, BoxDismissed };

struct Case {
    const char* name;
    WayOut way;
    int roundTripMs;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The first child of `pid` (the program, of its shell), or -1.
pid_t ChildOf(pid_t pid) {
    const std::string children = ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

class SlowLinkTest : public ::testing::TestWithParam<Case> {};

TEST_P(SlowLinkTest, ARunEndedWithinARoundTripLeavesNoAnswerToTheShell) {
    const Case& c = GetParam();
    const ScriptDirectory script(c.way == WayOut::AtOnce         ? "function Update() return true end\nfunction Draw() end\n"
                                 : c.way == WayOut::BoxDismissed ? "error('at start', 0)\n"
                                                                 : kCounter);
    const std::string& directory = script.scratch.Path();
    // After a stop the shell reads what reached it, then lets the program
    // go on; after the end, likewise. An interrupt of its job is not its
    // own end.
    const std::string lines = "trap : INT\n@\n" + ReadSlowLeftInto("left.txt") + "echo done > done.txt\n" +
                              (c.way == WayOut::CtrlZ ? "fg\n" : "");
    PtyChild terminal(ShellScript(directory, lines), directory, QueriesTerminal(directory));
    SlowLink link(terminal, c.roundTripMs);
    ASSERT_TRUE(link.PlayUntil(kQuery)) << "no start";
    const pid_t program = ChildOf(terminal.Pid());
    switch (c.way) {
    case WayOut::AtOnce: break;
    case WayOut::CtrlC: link.Type("\x03"); break;
    case WayOut::CtrlZ: link.Type("\x1a"); break;
    case WayOut::Term: kill(program, SIGTERM); break;
    case WayOut::HangUp: kill(program, SIGHUP); break;
    case WayOut::Pipe: kill(program, SIGPIPE); break;
    case WayOut::Interrupt: kill(program, SIGINT); break;
    case WayOut::TwoEscapes: link.Type("\x1b\x1b"); break;
    case WayOut::BoxDismissed:
        ASSERT_TRUE(link.PlayUntil("[  OK  ]"));
        link.Type("\r");
        break;
    }
    ASSERT_TRUE(link.PlayUntilFile(directory + "/done.txt", "done\n")) << "the program did not end or stop";
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "") << "answered " << link.Answers();
    if (c.way == WayOut::CtrlZ) {
        // Brought back, it ends on Escape.
        ASSERT_TRUE(link.PlayUntil(kEnterScreen, 5000, terminal.Output().rfind(kLeaveScreen)));
        link.Play(c.roundTripMs);
        link.Type("\x1b");
    }
    EXPECT_TRUE(link.PlayUntilExit());
}

const Case kCases[] = {
    {"AtOnce_300", WayOut::AtOnce, 300},           {"AtOnce_600", WayOut::AtOnce, 600},
    {"CtrlC_300", WayOut::CtrlC, 300},             {"CtrlC_600", WayOut::CtrlC, 600},
    {"CtrlZ_300", WayOut::CtrlZ, 300},             {"CtrlZ_600", WayOut::CtrlZ, 600},
    {"Term_300", WayOut::Term, 300},               {"Term_600", WayOut::Term, 600},
    {"HangUp_300", WayOut::HangUp, 300},           {"Pipe_300", WayOut::Pipe, 300},
    {"Interrupt_300", WayOut::Interrupt, 300},     {"TwoEscapes_300", WayOut::TwoEscapes, 300},
    {"TwoEscapes_600", WayOut::TwoEscapes, 600},   {"BoxDismissed_300", WayOut::BoxDismissed, 300},
    {"BoxDismissed_600", WayOut::BoxDismissed, 600},
};
INSTANTIATE_TEST_SUITE_P(WaysOut, SlowLinkTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Once every answer has come, and with no report of the terminal's own on
// its way (the mouse did not move), the way out asks nothing: Ctrl+C,
// Ctrl+\ and Escape end the program as soon as it sees them, as they end
// `sleep`, not a round trip later.
TEST(SlowLinkWayOutTest, AsksNothingWhenNoAnswerIsAwaited) {
    const struct {
        const char* name;
        const char* key;
    } keys[] = {{"Ctrl+C", "\x03"}, {"Ctrl+\\", "\x1c"}, {"Escape", "\x1b"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const ScriptDirectory script(kCounter);
        const std::string& directory = script.scratch.Path();
        PtyChild terminal(ShellScript(directory, "trap : INT QUIT\nulimit -c 0\n@\necho done > done.txt\n"), directory,
                          QueriesTerminal(directory));
        SlowLink link(terminal, 600);
        ASSERT_TRUE(link.PlayUntil(kEnterScreen));
        link.Play(1000);  // every answer in
        const std::size_t mark = terminal.Output().size();
        link.Type(key.key);
        ASSERT_TRUE(link.PlayUntilFile(directory + "/done.txt", "done\n"));
        const std::size_t left = terminal.Output().find(kLeaveScreen, mark);
        ASSERT_NE(left, std::string::npos);
        EXPECT_EQ(terminal.Output().find("\x1b[c", left), std::string::npos) << "asked on the way out";
        EXPECT_TRUE(link.PlayUntilExit());
    }
}

}  // namespace
