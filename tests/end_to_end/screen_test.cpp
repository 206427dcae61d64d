// The built program in GNU screen as it comes, without the alternate
// screen: the last picture stays on the normal screen when the program
// ends, so what follows must start on a line of its own below it.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/needed_programs.h"

namespace {

// Fills the whole grid, so that the picture ends in the bottom-right cell;
// ends on Escape.
const char kFullPicture[] = R"(
function Update() if IsEscapePressed() then return true end end
function Draw()
  for y = 1, 25 do for x = 1, 80 do DrawSquare(x, y, '#', Colors.White, Colors.Blue) end end
end
)";

// Quits the screen session `name` when it goes, before the terminal it runs
// in does (a screen whose terminal goes away detaches and lives on).
struct ScreenQuit {
    ~ScreenQuit() { RunCommand("screen -S " + name + " -X quit >/dev/null 2>&1"); }
    const std::string name;
};

// The rows of a capture, without their trailing blanks.
std::vector<std::string> Rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string row = screen.substr(start, end - start);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

TEST(GnuScreenTest, WhatFollowsTheLastPictureStartsOnAFreshLineBelowIt) {
    GRIDHOST_NEEDS("tmux", "screen");
    ScratchDirectory scratch;
    WriteFile(scratch.Path() + "/FilesToLoad.lua", kFullPicture);
    // Neither the system's nor a user's settings: screen's defaults.
    WriteFile(scratch.Path() + "/screenrc", "startup_message off\n");
    const std::string session = "gridhost-test-" + std::to_string(getpid());
    TmuxPane pane(scratch.Path(),
                  "SYSSCREENRC=/dev/null screen -c screenrc -S " + session + " sh -c '" + GridhostProgram() +
                      "; echo [after]; sleep 30'",
                  80, 25);
    const ScreenQuit quit{session};
    const std::string fullRow(80, '#');
    ASSERT_TRUE(pane.WaitForText(fullRow + "\n" + fullRow));
    usleep(200 * 1000);
    // Twice: screen holds a lone Escape back while mouse reporting is on.
    pane.SendKeys("Escape Escape");
    ASSERT_TRUE(pane.WaitForText("after]"));
    const std::vector<std::string> rows = Rows(pane.Capture());
    std::size_t after = 0;
    while (after < rows.size() && rows[after].find("after]") == std::string::npos) {
        ++after;
    }
    ASSERT_LT(after, rows.size());
    EXPECT_EQ(rows[after], "[after]") << "glued to the picture:\n" << pane.Capture();
    ASSERT_GT(after, 0u);
    EXPECT_EQ(rows[after - 1], fullRow) << "the picture's last row is not right above:\n" << pane.Capture();
}

}  // namespace
