// The built program in a real terminal: a box that waits for the user, the
// exit status, and the terminal's modes as they were.
#include <gtest/gtest.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/needed_programs.h"

namespace {

const char kNormalModes[] = "alt=0 cursor=1 mouse=0 motion=0 sgr=0 keypad=0 wrap=1";
const char kPictureModes[] = "alt=1 cursor=0 mouse=1 motion=1 sgr=1 keypad=0 wrap=0";

TEST(TmuxSmokeTest, ErrorBoxWaitsForEnterThenTheTerminalIsAsBefore) {
    GRIDHOST_NEEDS("tmux");
    const ScratchDirectory scratch;
    const std::string& directory = scratch.Path();
    WriteFile(directory + "/FilesToLoad.lua",
              "function Update() if IsEnterPressed() then error('stop here', 0) end end\n"
              "function Draw() Clear() DrawSquare(2, 1, 'A', Colors.Yellow, Colors.DarkRed) end\n");
    TmuxPane pane(directory, GridhostProgram(), 90, 30);
    ASSERT_TRUE(pane.WaitForFormat("#{alternate_on}", "1"));
    ASSERT_TRUE(pane.WaitForText("A"));
    EXPECT_EQ(pane.Modes(), kPictureModes);
    // Column 2, row 1: bright yellow on dark red.
    EXPECT_NE(pane.Capture(true).find("\x1b[93m\x1b[41mA"), std::string::npos) << pane.Capture(true);

    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForText("Lua error!"));
    EXPECT_TRUE(pane.WaitForText("stop here"));
    EXPECT_TRUE(pane.WaitForText("[  OK  ]"));
    // The box waits: the program is still there a while later.
    usleep(300 * 1000);
    EXPECT_EQ(pane.Capture().find("[exit "), std::string::npos);

    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
    // The box stays readable on the normal screen.
    EXPECT_NE(pane.Capture().find("Lua error!: stop here"), std::string::npos) << pane.Capture();
}

}  // namespace
