// The built program in a real kitty under a virtual X server, keys typed
// with xdotool: under kitty's keyboard protocol Ctrl+Z and Ctrl+C arrive as
// key codes, and must still act on the whole foreground job as the
// terminal's driver would, leaving nothing unread for the shell.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

#include "tests/terminal/tmux_pane.h"
#include "tests/terminal/virtual_display.h"

namespace {

// Says once that it runs (its first pass comes after the start-up
// questions and the picture); ends on Escape.
const char kGame[] = R"(
local said = false
function Update()
  if not said then WriteDebug('running') said = true end
  if IsEscapePressed() then return true end
end
function Draw() DrawSquare(1, 1, 'K', Colors.White, Colors.Blue) end
)";

// A job-control shell script, as a user's shell is: the program inside a
// shell of its own, which must stop and end with it.
const char kScript[] = R"(set -m
sh -c '@ 2>err.txt; echo after > after.txt'
echo "stopped $?" > status.txt
stty -icanon -echo min 0 time 5; cat -v > left.txt
echo resuming > resuming.txt
fg
)";

bool WaitForFile(const std::string& path, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (ReadFile(path) == text) {
            return true;
        }
        usleep(20 * 1000);
    }
    return false;
}

TEST(KittyTest, CtrlZAndCtrlCActOnTheWholeForegroundJob) {
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    const ScratchDirectory scratch("kitty");
    const std::string& directory = scratch.path;
    WriteFile(directory + "/FilesToLoad.lua", kGame);
    std::string script = kScript;
    script.replace(script.find('@'), 1, GridhostBinary());
    WriteFile(directory + "/run.sh", script);
    // Mesa's software OpenGL: there is no GPU here.
    const std::string kitty = RunCommand("cd '" + directory + "' && DISPLAY=" + x.display +
                                         " LIBGL_ALWAYS_SOFTWARE=1 timeout 60 kitty --config NONE sh run.sh"
                                         " >kitty.log 2>&1 & echo $!");
    const pid_t pid = std::stoi(kitty);
    const std::string keys = "DISPLAY=" + x.display + " xdotool mousemove 200 200 key ";
    ASSERT_TRUE(WaitForFile(directory + "/err.txt", "running\n", 20000)) << ReadFile(directory + "/kitty.log");
    usleep(300 * 1000);

    RunCommand(keys + "ctrl+z");
    EXPECT_TRUE(WaitForFile(directory + "/status.txt", "stopped 148\n", 5000))
        << "the shell around the program did not stop";
    ASSERT_TRUE(WaitForFile(directory + "/resuming.txt", "resuming\n", 5000));
    // What the shell read while the job was stopped: kitty's key releases
    // would have been there.
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "");
    usleep(500 * 1000);

    RunCommand(keys + "ctrl+c");
    bool gone = false;
    for (int waited = 0; waited < 10000 && !gone; waited += 20) {
        gone = kill(pid, 0) != 0;
        usleep(20 * 1000);
    }
    EXPECT_TRUE(gone) << "still running after Ctrl+C";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "") << "the shell went on after Ctrl+C";
    if (!gone) {
        kill(pid, SIGTERM);
    }
}

}  // namespace
