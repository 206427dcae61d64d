// The built program in a real kitty under a virtual X server, keys typed
// with xdotool: under kitty's keyboard protocol Ctrl+Z and Ctrl+C arrive as
// key codes, and must still act on the whole foreground job as the
// terminal's driver would, leaving nothing unread for the shell.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/sanitizer_build.h"
#include "tests/end_to_end/virtual_display.h"
#include "tests/support/needed_programs.h"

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

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

bool WaitForFile(const std::string& path, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (ReadFile(path) == text) {
            return true;
        }
        usleep(20 * 1000);
    }
    return false;
}

// kitty running `script` (@ standing for the program) in a scratch
// directory that holds the game, on a virtual display of its own.
class KittyRun {
public:
    explicit KittyRun(const std::string& script, const char* game = kGame)
        : scratch(), directory(scratch.Path()), pid(-1) {
        if (x.display.empty()) {
            return;
        }
        WriteFile(directory + "/FilesToLoad.lua", game);
        std::string text = script;
        text.replace(text.find('@'), 1, GridhostProgram());
        WriteFile(directory + "/run.sh", text);
        // Mesa's software OpenGL: there is no GPU here.
        pid = std::stoi(RunCommand("cd '" + directory + "' && DISPLAY=" + x.display +
                                   " LIBGL_ALWAYS_SOFTWARE=1 timeout 60 kitty --config NONE sh run.sh"
                                   " >kitty.log 2>&1 & echo $!"));
    }
    ~KittyRun() {
        if (!Gone(0)) {
            kill(pid, SIGTERM);
        }
    }
    // Waits for the game's first pass.
    bool Started() {
        return pid > 0 && WaitForFile(directory + "/err.txt", "running\n", 20000);
    }
    // xdotool key names, typed in one go.
    void Keys(const std::string& keys) {
        RunCommand("DISPLAY=" + x.display + " xdotool mousemove 200 200 key " + keys);
    }
    // Whether kitty has ended (it does when its command ends).
    bool Gone(int timeoutMs) {
        for (int waited = 0;; waited += 20) {
            if (kill(pid, 0) != 0) {
                return true;
            }
            if (waited >= timeoutMs) {
                return false;
            }
            usleep(20 * 1000);
        }
    }

    VirtualDisplay x;
    ScratchDirectory scratch;
    const std::string& directory;

private:
    pid_t pid;
};

// A script busy in Update for good once it has run twice: the frame loop
// never polls again, and Ctrl+Z and then Ctrl+C must still reach the job.
// Once stopped the terminal is put back, so after fg Ctrl+C is the
// driver's own again.
const char kBusyGame[] = R"(
local updates = 0
function Update()
  updates = updates + 1
  if updates == 1 then WriteDebug('running') end
  if updates > 2 then while true do end end
end
function Draw() DrawSquare(1, 1, 'K', Colors.White, Colors.Blue) end
)";

TEST(KittyTest, CtrlZAndCtrlCActOnTheWholeForegroundJob) {
    GRIDHOST_NEEDS("Xvfb", "kitty", "xdotool");
  for (const char* game : {kGame, kBusyGame}) {
    SCOPED_TRACE(game == kBusyGame ? "while a script is busy" : "between polls");
    if (game == kBusyGame && !kSignalsCutBusyScripts) {
        continue;
    }
    KittyRun kitty(kScript, game);
    ASSERT_TRUE(kitty.Started()) << "kitty or Xvfb did not start: " << ReadFile(kitty.directory + "/kitty.log");
    const std::string& directory = kitty.directory;
    usleep(500 * 1000);

    kitty.Keys("ctrl+z");
    EXPECT_TRUE(WaitForFile(directory + "/status.txt", "stopped 148\n", 5000))
        << "the shell around the program did not stop";
    ASSERT_TRUE(WaitForFile(directory + "/resuming.txt", "resuming\n", 5000));
    // What the shell read while the job was stopped: kitty's key releases
    // would have been there.
    EXPECT_EQ(ReadFile(directory + "/left.txt"), "");
    usleep(500 * 1000);

    kitty.Keys("ctrl+c");
    EXPECT_TRUE(kitty.Gone(10000)) << "still running after Ctrl+C";
    EXPECT_EQ(ReadFile(directory + "/after.txt"), "") << "the shell went on after Ctrl+C";
  }
}

TEST(KittyTest, ReleasesInFlightAtTheEndAreNotLeftToTheShell) {
    GRIDHOST_NEEDS("Xvfb", "kitty", "xdotool");
    KittyRun kitty("@ 2>err.txt\nstty -icanon -echo min 0 time 5; cat -v > left.txt\n");
    ASSERT_TRUE(kitty.Started()) << "kitty or Xvfb did not start: " << ReadFile(kitty.directory + "/kitty.log");
    usleep(300 * 1000);
    // Escape ends the game while typing goes on: the reports of the keys
    // kitty handled before it took the pop in are on their way.
    kitty.Keys("--delay 1 Escape" + Repeated(" x", 40));
    ASSERT_TRUE(kitty.Gone(10000));
    // Keys typed after the flags were popped come as plain keys, and are
    // the shell's; no kitty report may be among them.
    const std::string left = ReadFile(kitty.directory + "/left.txt");
    EXPECT_EQ(left.find("^[["), std::string::npos) << left;
}

// Busy from its first Update on: Ctrl+C ends it all the same.
TEST(KittyTest, CtrlCEndsABusyScript) {
    GRIDHOST_NEEDS("Xvfb", "kitty", "xdotool");
    if (!kSignalsCutBusyScripts) {
        GTEST_SKIP() << "no signal reaches a busy script under ThreadSanitizer";
    }
    const char busy[] = R"(
function Update() WriteDebug('running') while true do end end
function Draw() DrawSquare(1, 1, 'K', Colors.White, Colors.Blue) end
)";
    KittyRun kitty("@ 2>err.txt\n", busy);
    ASSERT_TRUE(kitty.Started()) << "kitty or Xvfb did not start: " << ReadFile(kitty.directory + "/kitty.log");
    usleep(500 * 1000);
    kitty.Keys("ctrl+c");
    EXPECT_TRUE(kitty.Gone(10000)) << "still running after Ctrl+C";
}

}  // namespace
