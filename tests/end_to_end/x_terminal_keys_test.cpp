// The keys probe (tests/support/games/keys) in real terminals under a
// virtual X server, typed at with xdotool as a player types: in xterm,
// rxvt-unicode, kitty and tmux (in xterm), instant taps and taps of the
// arrows, Space and A, a held arrow, Shift, a paste, the wheel and the
// middle button, and what each terminal's keys look like to a game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/end_to_end/x_terminal_run.h"
#include "tests/support/files.h"
#include "tests/support/needed_programs.h"

namespace {

std::string Probe() {
    const char* source = std::getenv("GRIDHOST_SOURCE_DIR");
    return ReadFile(std::string(source != nullptr ? source : ".") + "/tests/support/games/keys/FilesToLoad.lua");
}

std::string State(const std::string& counts, const std::string& text, const std::string& wheel = "wheel=0 middle=0") {
    return counts + " | held= | text=[" + text + "] | " + wheel;
}

// The number after "up=" in a probe line.
int Ups(const std::string& line) {
    return std::atoi(line.c_str() + 3);
}

class TerminalKeysTest : public testing::TestWithParam<std::string> {};

TEST_P(TerminalKeysTest, TapsHoldsShiftAPasteAndTheWheelAsAPlayerGivesThem) {
    GRIDHOST_NEEDS("Xvfb", "xdotool");
    GRIDHOST_SKIP_IF_MISSING(MissingProgramsOf(GetParam()));
    XTerminalRun run(GetParam(), Probe(), "", "up=0 ", "F10");
    ASSERT_FALSE(run.x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    ASSERT_TRUE(run.started) << "no picture in " << GetParam();
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    run.Run("xdotool mousemove 100 100");  // the keys go to the window under the pointer
    pause();
    // Each key tapped instantly (press and release at once), then as a
    // hand taps, 80 ms down.
    for (const char* key : {"Up", "Down", "Left", "Right", "space", "a"}) {
        run.Run(std::string("xdotool key ") + key);
        pause();
        run.Run(std::string("xdotool keydown ") + key + " sleep 0.08 keyup " + key);
        pause();
    }
    const std::string tapped = State("up=2 down=2 left=2 right=2 space=2 a=2", "  aa");
    EXPECT_TRUE(run.WaitFor(tapped)) << run.Seen().back();
    // Held for a second, X repeating it: one press, down meanwhile.
    run.Run("xdotool keydown Up sleep 1 keyup Up");
    const std::string held = State("up=3 down=2 left=2 right=2 space=2 a=2", "  aa");
    EXPECT_TRUE(run.WaitFor(held)) << run.Seen().back();
    bool seenDown = false;
    for (const std::string& line : run.Seen()) {
        EXPECT_LE(Ups(line), 3) << line;
        seenDown = seenDown || line.find("held=up") != std::string::npos;
    }
    EXPECT_TRUE(seenDown) << "up was never down";
    // Shift types capitals; a paste is text, its letters no presses.
    run.Run("xdotool key shift+a");
    pause();
    run.Run("xdotool type --delay 150 Hi");
    pause();
    run.Run("printf pasted | xclip -selection primary >/dev/null 2>&1 && xdotool key shift+Insert");
    const std::string typed = State("up=3 down=2 left=2 right=2 space=2 a=3", "  aaAHipasted");
    EXPECT_TRUE(run.WaitFor(typed)) << run.Seen().back();
    // Three notches away from the user, one toward; the middle button.
    run.Run("xdotool click --delay 100 --repeat 3 4 && sleep 0.1 && xdotool click 5 && sleep 0.1 && xdotool click 2");
    EXPECT_TRUE(run.WaitFor(State("up=3 down=2 left=2 right=2 space=2 a=3", "  aaAHipasted", "wheel=2 middle=1")))
        << run.Seen().back();
    run.Run("xdotool key F10");
    for (int i = 0; i < 100 && ReadFile(run.scratch.Path() + "/status.txt").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ReadFile(run.scratch.Path() + "/status.txt"), "0\n") << "F10 did not end the game";
}

// tmux in xterm, at its default escape-time, with a server of its own.
std::string Tmux() {
    return std::string(kXterm) + " tmux -L gridhost-keys-" + std::to_string(getpid()) + " -f /dev/null new-session";
}

std::string TerminalName(const testing::TestParamInfo<std::string>& info) {
    static const char* const kNames[] = {"xterm", "rxvt_unicode", "kitty", "tmux"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, testing::Values(kXterm, kRxvt, kKitty, Tmux()), TerminalName);

}  // namespace
