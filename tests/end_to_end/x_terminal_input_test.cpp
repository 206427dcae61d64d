// The built program in real X terminals under a virtual X server, driven by
// xdotool as a user's mouse and keyboard would drive it: what the script
// sees of the buttons, the pointer and the keys, through each terminal's
// own mouse reports and key repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/end_to_end/x_terminal_run.h"
#include "tests/support/files.h"

namespace {

// Writes each change of what it sees of the mouse as "column,row LR" (a
// dash for a button up) and each Enter press as "enter"; "ready" once the
// picture (and with it mouse reporting) is on; ends at Escape.
const char kWatcher[] =
    "local last, draws = '', 0\n"
    "function Update(dt)\n"
    "  local x, y = GetCursorPosition()\n"
    "  local seen = x .. ',' .. y .. ' ' .. (IsLeftMousePressed() and 'L' or '-') ..\n"
    "      (IsRightMousePressed() and 'R' or '-')\n"
    "  if seen ~= last then WriteDebug(seen) last = seen end\n"
    "  if IsEnterPressed() then WriteDebug('enter') end\n"
    "  return IsEscapePressed()\n"
    "end\n"
    "function Draw()\n"
    "  draws = draws + 1\n"
    "  if draws == 2 then WriteDebug('ready') end\n"
    "end\n";

// The mouse lines with each cell named by a letter in the order the cells
// were first seen, so that the test needs no font's cell size.
std::string MousePattern(const std::vector<std::string>& lines) {
    std::map<std::string, char> names;
    std::string pattern;
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            continue;
        }
        const std::string cell = line.substr(0, space);
        if (names.count(cell) == 0) {
            names[cell] = static_cast<char>('A' + names.size());
        }
        pattern += (pattern.empty() ? "" : " ") + std::string(1, names[cell]) + line.substr(space);
    }
    return pattern;
}

class XTerminalMouseTest : public testing::TestWithParam<const char*> {};

// A click, a move, a right click, a move, a drag and a move: rxvt-unicode's
// motion reports name the last button used, xterm's the one held; the
// script sees the same in both.
TEST_P(XTerminalMouseTest, ButtonsAreHeldOnlyFromPressToRelease) {
    XTerminalRun run(GetParam(), kWatcher);
    ASSERT_FALSE(run.x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    ASSERT_TRUE(run.started) << "no picture in " << GetParam();
    // Apart enough for the cells to differ whatever the font.
    const char* const steps[] = {
        "mousemove 50 50", "click 1",    "mousemove 150 80", "click 3",   "mousemove 250 110",
        "mousedown 1",     "mousemove 350 140", "mouseup 1", "mousemove 450 170",
    };
    for (const char* step : steps) {
        run.Run(std::string("xdotool ") + step);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(MousePattern(run.Seen()), "A -- A L- A -- B -- B -R B -- C -- C L- D L- D -- E --");
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
    int count = 0;
    for (const std::string& seen : lines) {
        count += seen == line ? 1 : 0;
    }
    return count;
}

class XTerminalKeysTest : public testing::TestWithParam<const char*> {};

// X repeats a held key (first after 660 ms, then 25 a second); xterm and
// rxvt-unicode send its byte each time and no release, kitty reports the
// repeats and the release as such.
TEST_P(XTerminalKeysTest, AHeldKeyIsOnePressAndTwoQuickTapsAreTwo) {
    XTerminalRun run(GetParam(), kWatcher);
    ASSERT_FALSE(run.x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    ASSERT_TRUE(run.started) << "no picture in " << GetParam();
    run.Run("xdotool mousemove 100 100");  // the keys go to the window under the pointer
    run.Run("xdotool keydown Return sleep 1 keyup Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Count(run.Seen(), "enter"), 1) << "held for 1 s";
    // Pressed 150 ms apart, each held 50 ms.
    run.Run("xdotool keydown Return sleep 0.05 keyup Return sleep 0.1 keydown Return sleep 0.05 keyup Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Count(run.Seen(), "enter"), 3) << "two taps 150 ms apart";
    // The hold showed the repeat: taps away from its delay and at it count
    // each, and a hold still once.
    run.Run("xdotool key Return sleep 0.3 key Return sleep 0.66 key Return sleep 0.5 "
            "keydown Return sleep 1 keyup Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Count(run.Seen(), "enter"), 7) << "taps 0.3 and 0.66 s apart, then a hold";
}

// A job-control shell script around a wrapper of the program, as `make
// run` or a play.sh is: Ctrl+Z stops the wrapper at once, and the shell
// takes the terminal back while the program may still be on its way out.
const char kWrapperScript[] = R"(set -m
sh -c '@; echo after > after.txt'
stty -icanon -echo min 0 time 5; cat -v > left.txt
echo "resuming" > resuming.txt
fg
echo $? > status.txt
)";

class XTerminalStopTest : public testing::TestWithParam<const char*> {};

TEST_P(XTerminalStopTest, CtrlZThroughAWrapperThenFgLeavesNothingAtThePrompt) {
    XTerminalRun run(GetParam(), kWatcher, kWrapperScript);
    ASSERT_FALSE(run.x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    ASSERT_TRUE(run.started) << "no picture in " << GetParam();
    const std::string& directory = run.scratch.Path();
    run.Run("xdotool mousemove 100 100 key ctrl+z");
    for (int i = 0; i < 200 && ReadFile(directory + "/resuming.txt").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(ReadFile(directory + "/resuming.txt"), "resuming\n") << "the shell did not get the terminal back";
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "") << "typed at the prompt";
    // Back in the foreground: keys work again, and Escape ends the game.
    for (int i = 0; i < 50 && Count(run.Seen(), "enter") == 0; ++i) {
        run.Run("xdotool key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_GT(Count(run.Seen(), "enter"), 0) << "no key reached the game after fg";
    run.Run("xdotool key Escape");
    for (int i = 0; i < 100 && ReadFile(directory + "/status.txt").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "after\n") << "the game did not end after fg";
    EXPECT_EQ(ReadFile(directory + "/status.txt"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalMouseTest, testing::Values(kRxvt, kXterm, kKitty));
INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalKeysTest, testing::Values(kRxvt, kXterm, kKitty));
INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalStopTest, testing::Values(kRxvt, kXterm, kKitty));

}  // namespace
