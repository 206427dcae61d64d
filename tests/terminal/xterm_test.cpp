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

namespace {

// A virtual X server of our own, on the first free display.
class VirtualDisplay {
public:
    VirtualDisplay() : pid(-1) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and its newline in two writes and dies if
        // the pipe is closed between them, so read up to the newline.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (c == '\n' && !number.empty()) {
            display = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string display;

private:
    pid_t pid;
};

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
    EXPECT_EQ(tail, "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?2026l\x1b[?25h\x1b[?1049l");
}

// xterm, shrunk while the alternate screen is shown, scrolls both screens
// by as much as keeps the alternate screen's cursor in view. The shell's
// screen comes back whole only if the hidden cursor rested on the row of
// the shell's own cursor: lower, lines above the prompt scroll away; higher,
// the lines below the new bottom are cut and the prompt lands on one.
TEST(XtermTest, ShrinkingTheWindowWhileRunningLeavesTheShellsScreenWhole) {
    struct Case {
        const char* name;
        const char* before;    // what the shell shows before the program
        std::string expected;  // its screen after the program, 20 rows
    };
    std::string bottom;
    for (int line = 23; line <= 40; ++line) {
        bottom += "shell line " + std::to_string(line) + "\n";
    }
    const Case cases[] = {
        {"the prompt near the top", "printf '\\033[H\\033[2J'; for i in 1 2 3 4 5; do echo shell line $i; done",
         "shell line 1\nshell line 2\nshell line 3\nshell line 4\nshell line 5\nafter exit\n"},
        {"the prompt on the last row", "i=1; while [ $i -le 40 ]; do echo shell line $i; i=$((i+1)); done",
         bottom + "after exit\n"},
    };
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    for (const Case& c : cases) {
        const ScratchDirectory scratch("xterm-shrink");
        const std::string& directory = scratch.path;
        // A full picture; a file says it is on screen.
        WriteFile(directory + "/FilesToLoad.lua",
                  "local t = 0\n"
                  "function Update(dt)\n"
                  "  t = t + dt\n"
                  "  if t > 0.5 and t - dt <= 0.5 then io.open('drawn.txt', 'w'):close() end\n"
                  "  if t > 2.5 then return true end\n"
                  "end\n"
                  "function Draw()\n"
                  "  for y = 0, 24 do for x = 0, 79 do DrawSquare(x, y, '#', Colors.Yellow, Colors.Blue) end end\n"
                  "end\n");
        // After the program the shell prints a line, then has xterm print
        // its screen (MC) through the printer command into a file.
        WriteFile(directory + "/inner.sh", std::string(c.before) + "\n"
                  "tty > tty.txt\n" + GridhostBinary() + " 2>err.txt\n"
                  "echo after exit\n"
                  "sleep 0.3; printf '\\033[i'; sleep 1\n");
        const std::string status = RunCommand(
            "cd '" + directory + "' && DISPLAY=" + x.display + " timeout 30 xterm -geometry 80x30 "
            "-xrm 'XTerm*allowWindowOps: true' -xrm 'XTerm*printAttributes: 0' "
            "-xrm 'XTerm*printerCommand: cat > " + directory + "/screen.txt' -e sh inner.sh & "
            "n=0; while [ ! -e '" + directory + "/drawn.txt' ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done; "
            // The window asked to shrink to 20 rows, written to its terminal.
            "printf '\\033[8;20;80t' > \"$(cat '" + directory + "/tty.txt')\"; wait $!; echo $?");
        ASSERT_EQ(status, "0\n") << c.name;
        EXPECT_EQ(ReadFile(directory + "/err.txt"), "") << c.name;
        const std::string screen = ReadFile(directory + "/screen.txt");
        EXPECT_EQ(screen.substr(0, c.expected.size()), c.expected) << c.name << ", xterm shows:\n" << screen;
    }
}

}  // namespace
