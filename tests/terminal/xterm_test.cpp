// The built program in a real xterm under a virtual X server: it answers
// the start-up queries as xterm does (device attributes, no keyboard
// protocol), draws, and leaves every mode it set. xterm's log holds every
// byte the program wrote.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/terminal/tmux_pane.h"
#include "tests/terminal/virtual_display.h"

namespace {

TEST(XtermTest, RunsDrawsAndLeavesXtermAsItWas) {
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    const ScratchDirectory scratch("xterm");
    const std::string& directory = scratch.path;
    WriteFile(directory + "/FilesToLoad.lua",
              "local t = 0\n"
              "function Update(dt) t = t + dt if t > 0.5 then WriteDebug('ran') return true end end\n"
              "function Draw() DrawSquare(2, 2, 'X', Colors.Yellow, Colors.Blue) end\n");
    const std::string inner = "cd '" + directory + "' && " + GridhostBinary() + " 2>err.txt; echo $? > status.txt";
    const std::string status = RunCommand("cd '" + directory + "' && DISPLAY=" + x.display +
                                          " timeout 30 xterm -geometry 90x30 -l -lf xterm.log -e sh -c \"" +
                                          inner + "\"; echo $?");
    ASSERT_EQ(status, "0\n");
    EXPECT_EQ(ReadFile(directory + "/status.txt"), "0\n");
    EXPECT_EQ(ReadFile(directory + "/err.txt"), "ran\n");

    const std::string log = ReadFile(directory + "/xterm.log");
    // xterm knows no keyboard protocol: nothing pushed, nothing popped.
    EXPECT_EQ(log.find("\x1b[>11u"), std::string::npos);
    EXPECT_EQ(log.find("\x1b[<u"), std::string::npos);
    EXPECT_NE(log.find("\x1b[93;104mX"), std::string::npos);
    // Every mode set on the way in is reset on the way out, screen last.
    ASSERT_NE(log.find("\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1003h\x1b[?1006h\x1b[?2004h"), std::string::npos);
    ASSERT_NE(log.rfind("\x1b[?2004l"), std::string::npos);
    const std::string tail = log.substr(log.rfind("\x1b[?2004l"));
    // Then the device attributes are asked once more: their answer marks
    // the end of what xterm sent for the picture, read and dropped.
    EXPECT_EQ(tail, "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?2026l\x1b[?25h\x1b[?1049l"
                    "\x1b[c");
}

}  // namespace
