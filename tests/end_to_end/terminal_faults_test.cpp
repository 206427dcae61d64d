// The program in a terminal that misbehaves: hung up under it, flow-control
// keys, standard input that is no terminal, memory that runs out. Each time
// the process ends as it should and the terminal is as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/sanitizer_build.h"
#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/pty_child.h"
#include "tests/support/scratch_directory.h"

namespace {

const char kEntered[] = "\x1b[?1049h";
const char kLeft[] = "\x1b[?1049l";

// A picture that changes at every frame and a run that never ends.
const char kForever[] =
    "local n = 0\n"
    "function Update() end\n"
    "function Draw() n = n + 1 Clear() DrawSquare(1 + n % 80, 1 + n % 25, '#', 15, 1) end\n";

int Count(const std::string& text, const std::string& part, std::size_t from) {
    int count = 0;
    for (std::size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class TerminalFaults : public ::testing::Test {
protected:
    ScratchDirectory scratch;
};

TEST_F(TerminalFaults, HangingUpEndsTheProcessAndLeavesNothing) {
    const struct {
        const char* when;
        const char* script;
        const char* waitFor;
    } runs[] = {
        {"while drawing", kForever, kEntered},
        {"while a box waits", "function Draw() end function Update() error('wait here', 0) end", "wait here"},
        // Reading nothing, and with no signal (or one held, as under
        // ThreadSanitizer), only the terminal's end itself can end these.
        {"while a script is busy",
         "local n = 0 function Draw() end function Update() n = n + 1 if n > 2 then while true do end end end",
         kEntered},
        {"while the start file is busy", "while true do end", "\x1b[c"},
    };
    for (const auto& run : runs) {
        WriteFile("FilesToLoad.lua", run.script);
        // The hang-up's signal as inherited, ignored, or kept by a shell
        // around the program, which then gets none.
        for (const int variant : {0, 1, 2}) {
            SCOPED_TRACE(std::string(run.when) + (variant == 0   ? ", SIGHUP as inherited"
                                                  : variant == 1 ? ", SIGHUP ignored"
                                                                 : ", SIGHUP kept by the shell"));
            ChildOptions options;
            options.ignoreHangUp = variant == 1;
            if (variant == 2) {
                options.launcher = {"/bin/sh", "-c", "trap : HUP; \"$0\""};
            }
            PtyChild child(GridhostProgram(), scratch.Path(), options);
            ASSERT_TRUE(child.WaitForOutput(run.waitFor)) << child.Output();
            child.ReadFor(200);
            child.HangUp();
            ASSERT_TRUE(child.WaitForExit(5000)) << "still running after the hang-up";
            usleep(100 * 1000);
            EXPECT_FALSE(child.AnythingLeft());
        }
    }
}

TEST_F(TerminalFaults, FlowControlKeysCannotFreezeTheOutput) {
    WriteFile("FilesToLoad.lua", kForever);
    PtyChild child(GridhostProgram(), scratch.Path(), ChildOptions());
    ASSERT_TRUE(child.WaitForOutput(kEntered));
    child.ReadFor(200);
    EXPECT_EQ(child.Settings().c_iflag & IXON, 0u) << "flow control is on in raw mode";
    // Ctrl+S would stop the terminal's output if flow control were on; the
    // frames go on coming, also after Ctrl+Q and a second Ctrl+S.
    for (const char* key : {"\x13", "\x11", "\x13"}) {
        child.Write(key);
        child.ReadFor(100);
        const std::size_t from = child.Output().size();
        child.ReadFor(400);
        // About 12 frames at 30 a second, each one synchronized update.
        EXPECT_GE(Count(child.Output(), "\x1b[?2026h", from), 6) << "frames stopped after " << int(key[0]);
    }
    child.Write("\x11");
    ASSERT_TRUE(child.Signal(SIGTERM));
    ASSERT_TRUE(child.WaitForExit());
    EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
}

TEST_F(TerminalFaults, ScriptFaultsAreShownInABoxAndTheTerminalRestored) {
    const struct {
        const char* kind;
        const char* make;  // shell commands that make the start file
        const char* text;  // in the box
    } runs[] = {
        {"missing", "true", "cannot open FilesToLoad.lua: No such file or directory"},
        {"a directory", "mkdir FilesToLoad.lua", "cannot read FilesToLoad.lua: Is a directory"},
        {"binary garbage", "printf '\\177ELF\\002\\001\\000\\000' > FilesToLoad.lua",
         "unexpected symbol near 'char(127)'"},
        {"runaway recursion",
         "echo 'function Update() end function Draw() local function f() return 1 + f() end f() end' "
         "> FilesToLoad.lua",
         "FilesToLoad.lua:1: stack overflow"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.kind);
        ASSERT_EQ(std::system((std::string("rm -rf FilesToLoad.lua && ") + run.make).c_str()), 0);
        PtyChild child(GridhostProgram(), scratch.Path(), ChildOptions());
        ASSERT_TRUE(child.WaitForOutput("Lua error!")) << child.Output();
        ASSERT_TRUE(child.WaitForOutput(run.text)) << child.Output();
        child.ReadFor(200);
        child.Write("\r");
        ASSERT_TRUE(child.WaitForExit());
        ASSERT_TRUE(WIFEXITED(child.Status()));
        EXPECT_EQ(WEXITSTATUS(child.Status()), 0);
        EXPECT_GT(child.Output().rfind(kLeft), child.Output().rfind(kEntered));
        EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
    }
}

// The C stack can still run out: each nested string.gsub holds a buffer
// of several kilobytes on it, and 200 nested calls are allowed, more than
// a small stack holds. A crash the library allows; the terminal is put
// back all the same, from a stack of the handler's own.
TEST_F(TerminalFaults, ACrashOnAnOverflowingStackRestoresTheTerminal) {
    WriteFile("FilesToLoad.lua",
              "local frames = 0\n"
              "local function nest(s) return (string.gsub(s, '.', nest)) end\n"
              "function Update() end\n"
              "function Draw()\n"
              "  frames = frames + 1 Clear() DrawSquare(1 + frames % 80, 1, '#', 15, 1)\n"
              "  if frames == 10 then nest('x') end\n"
              "end\n");
    ChildOptions options;
    options.launcher = {"/bin/sh", "-c", "ulimit -c 0; ulimit -s 1024; exec \"$0\""};
    PtyChild child(GridhostProgram(), scratch.Path(), options);
    ASSERT_TRUE(child.WaitForOutput(kEntered));
    ASSERT_TRUE(child.WaitForExit(10000));
    EXPECT_TRUE(WIFSIGNALED(child.Status()) && WTERMSIG(child.Status()) == SIGSEGV) << child.Status();
    EXPECT_GT(child.Output().rfind(kLeft), child.Output().rfind(kEntered));
    EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
}

// Lua's pattern matcher recursed once per pattern item without a limit
// and overflowed the C stack; its depth is bounded now, as in later Lua
// releases, and going deeper is an ordinary error.
TEST_F(TerminalFaults, APatternTooDeepIsAnErrorNotACrash) {
    WriteFile("FilesToLoad.lua",
              "function Update() end\n"
              "function Draw() string.find(string.rep('a', 3e5), string.rep('a?', 3e5) .. 'b') end\n");
    PtyChild child(GridhostProgram(), scratch.Path(), ChildOptions());
    ASSERT_TRUE(child.WaitForOutput("pattern too complex", 10000)) << child.Output();
    child.ReadFor(200);
    child.Write("\r");
    ASSERT_TRUE(child.WaitForExit());
    ASSERT_TRUE(WIFEXITED(child.Status())) << child.Status();
    EXPECT_EQ(WEXITSTATUS(child.Status()), 0);
}

// Standard output kept while the picture is shown has a bound: the last
// few MiB are shown after the exit, with one line saying how much earlier
// output was dropped, instead of all of it (memory, and a long wait).
TEST_F(TerminalFaults, KeptStandardOutputKeepsOnlyItsLastPart) {
    WriteFile("FilesToLoad.lua",
              "local n, line = 0, string.rep('x', 99)\n"
              "function Update()\n"
              "  n = n + 1\n"
              "  for i = 1, 4000 do print(n * 10000 + i, line) end\n"
              "  if n == 30 then return true end\n"
              "end\n"
              "function Draw() end\n");
    PtyChild child(GridhostProgram(), scratch.Path(), ChildOptions());
    ASSERT_TRUE(child.WaitForExit(30000));
    EXPECT_EQ(child.Status(), 0);
    const std::size_t left = child.Output().rfind(kLeft);
    ASSERT_NE(left, std::string::npos);
    const std::string after = child.Output().substr(left);
    // About 12.7 MB printed: the first lines are gone, the last are there,
    // and what is shown is the bound's size.
    EXPECT_EQ(after.find("\n10001\t"), std::string::npos);
    EXPECT_NE(after.find("303999\t"), std::string::npos);
    EXPECT_NE(after.find("304000\t" + std::string(99, 'x') + "\r\n"), std::string::npos);
    EXPECT_LT(after.size(), std::size_t{6} << 20);
    const std::size_t said = after.find(" bytes of earlier standard output dropped, the rest follows\r\n");
    ASSERT_NE(said, std::string::npos) << after.substr(0, 200);
    EXPECT_EQ(after.rfind("gridhost: ", said), after.find("gridhost: ")) << "said once";
}

// The room the file that keeps `pid`'s standard output takes (the memory
// file, or the temporary one where there is none), in bytes; -1 if none
// is found.
long long KeptFileRoom(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (fds == nullptr) {
        return -1;
    }
    long long room = -1;
    while (const dirent* entry = readdir(fds)) {
        const std::string path = folder + "/" + entry->d_name;
        char target[256] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        struct stat info {};
        if (length > 0 && std::string(target).find("gridhost-stdout") != std::string::npos &&
            stat(path.c_str(), &info) == 0) {
            room = static_cast<long long>(info.st_blocks) * 512;
        }
    }
    closedir(fds);
    return room;
}

// The bound holds while the script prints, not only when the frame loop
// looks: one Update busy printing 100 MB, as `while true do print(x) end`
// would for good, never keeps more than the bound and a little.
TEST_F(TerminalFaults, KeptStandardOutputStaysBoundedWhileAScriptPrints) {
    WriteFile("FilesToLoad.lua",
              "local line = string.rep('x', 1000)\n"
              "function Update()\n"
              "  for i = 1, 100000 do print(i, line) end\n"
              "  return true\n"
              "end\n"
              "function Draw() end\n");
    PtyChild child(GridhostProgram(), scratch.Path(), ChildOptions());
    ASSERT_TRUE(child.WaitForOutput(kEntered));
    long long most = 0;
    int looks = 0;
    while (!child.WaitForExit(1)) {
        most = std::max(most, KeptFileRoom(child.Pid()));
        ++looks;
    }
    ASSERT_GT(looks, 10) << "over before it could be watched";
    EXPECT_LE(most, (5LL << 20) + (256 << 10)) << "bytes kept at most, over " << looks << " looks";
    EXPECT_EQ(child.Status(), 0);
    const std::string after = child.Output().substr(child.Output().rfind(kLeft));
    EXPECT_NE(after.find("\r\n100000\t" + std::string(1000, 'x') + "\r\n"), std::string::npos);
    EXPECT_LT(after.size(), std::size_t{6} << 20);
}

struct Detached {
    int status;
    std::string out;
    std::string err;
};

enum class Input { DevNull, Closed, Pipe };

// Runs the program with standard output and error on pipes and standard
// input as given: no terminal anywhere.
Detached RunDetached(const std::string& directory, Input input) {
    int out[2], err[2], in[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    EXPECT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (input == Input::DevNull) {
            dup2(open("/dev/null", O_RDONLY), 0);
        } else if (input == Input::Closed) {
            close(0);
        } else {
            dup2(in[0], 0);
        }
        for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) {
            close(fd);
        }
        setsid();  // no controlling terminal either
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execl(GridhostProgram().c_str(), GridhostProgram().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(in[0]);
    // The program may have ended, or never read, before this arrives.
    signal(SIGPIPE, SIG_IGN);
    const std::string garbage = "\x1b[<0;5;5M\r\x1b[13u\x13\x11 junk";
    (void)!write(in[1], garbage.data(), garbage.size());
    signal(SIGPIPE, SIG_DFL);
    Detached result{-1, "", ""};
    pollfd wait[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(wait, 2, 100) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (wait[i].fd >= 0 && (wait[i].revents & (POLLIN | POLLHUP)) != 0) {
                char bytes[4096];
                const ssize_t got = read(wait[i].fd, bytes, sizeof bytes);
                if (got <= 0) {
                    wait[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? result.out : result.err).append(bytes, static_cast<std::size_t>(got));
                }
            }
        }
    }
    if (open > 0) {
        kill(pid, SIGKILL);
    }
    waitpid(pid, &result.status, 0);
    close(out[0]);
    close(err[0]);
    close(in[1]);
    return result;
}

const char kNoTerminalNotice[] =
    "gridhost: standard input is not a terminal, so nothing is shown and no key is read; "
    "the game runs until it ends or Ctrl+C\n";

TEST_F(TerminalFaults, WithoutATerminalTheRunStillEndsAndReports) {
    const struct {
        const char* script;
        int exitStatus;
        const char* report;  // on standard error
    } runs[] = {
        {"local n = 0 function Draw() DrawSquare(1, 1, 'x', 7, 0) end "
         "function Update() n = n + 1 if n == 5 then error('stopped here', 0) end end",
         0, "Lua error!: stopped here\n"},
        {"local n = 0 function Draw() end function Update() n = n + 1 return n == 5 end", 0, ""},
        {"function Draw() end setmetatable(_G, {__index = function(t, k) error('no ' .. k, 0) end})", 1,
         "Lua panic!: no Update\n"},
    };
    for (const Input input : {Input::DevNull, Input::Closed, Input::Pipe}) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(run.script) + " / input " + std::to_string(static_cast<int>(input)));
            WriteFile("FilesToLoad.lua", run.script);
            const Detached result = RunDetached(scratch.Path(), input);
            ASSERT_TRUE(WIFEXITED(result.status)) << result.err;
            EXPECT_EQ(WEXITSTATUS(result.status), run.exitStatus) << result.err;
            // Said once, first, that nothing will be shown.
            EXPECT_EQ(result.err, std::string(kNoTerminalNotice) + run.report);
            EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "terminal sequences without a terminal";
        }
    }
}

// Memory runs out for real: a limit on the child's address space, which
// the state's ceiling follows. The sanitizers need the address space for
// themselves: there the ceiling is set instead.
ChildOptions WithLittleMemory() {
    ChildOptions options;
#if defined(GRIDHOST_ASAN) || defined(GRIDHOST_TSAN)
    options.extraEnvironment = "GRIDHOST_MEMORY_LIMIT=256";
#else
    options.addressSpaceBytes = 1L << 30;
#endif
    return options;
}

TEST_F(TerminalFaults, RunningOutOfMemoryIsReportedAndTheTerminalRestored) {
    const struct {
        const char* where;
        const char* script;
        const char* box;
        int exitStatus;
    } runs[] = {
        // Small blocks, one after another, up to the last byte there is:
        // the box must still find memory to show itself.
        {"inside Draw",
         "function Update() end function Draw() local list while true do list = {list} end end",
         "Lua error!", 0},
        {"outside every protected call",
         "function Draw() end\n"
         "setmetatable(_G, {__index = function() local list while true do list = {list} end end})\n",
         "Lua panic!", 1},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.where);
        WriteFile("FilesToLoad.lua", run.script);
        PtyChild child(GridhostProgram(), scratch.Path(), WithLittleMemory());
        ASSERT_TRUE(child.WaitForOutput(run.box, 20000)) << child.Output();
        ASSERT_TRUE(child.WaitForOutput("not enough memory"));
        child.ReadFor(200);
        child.Write("\r");
        ASSERT_TRUE(child.WaitForExit(5000));
        ASSERT_TRUE(WIFEXITED(child.Status()));
        EXPECT_EQ(WEXITSTATUS(child.Status()), run.exitStatus);
        EXPECT_NE(child.Output().rfind(kLeft), std::string::npos);
        EXPECT_GT(child.Output().rfind(kLeft), child.Output().rfind(kEntered));
        EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
    }
}

}  // namespace

// A ceiling that cannot be read is said, on the terminal before the
// picture, where it stays to read; one in the units people write is taken.
TEST_F(TerminalFaults, AMemoryLimitThatIsNoSizeIsSaidAndOneWithAUnitIsTaken) {
    // With a ceiling taken, a runaway list meets it at once; the others
    // stop at once, since the default ceiling is far.
    const char kRunaway[] = "function Draw() end\n"
                            "function Update() local list while true do list = {list} end end\n";
    const char kStop[] = "error('not enough memory, says the script', 0)\n";
    const struct {
        const char* value;
        bool said;
    } runs[] = {{"abc", true}, {"0", true}, {"-1", true}, {"16M", false}, {" 32mib ", false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.value);
        WriteFile("FilesToLoad.lua", run.said ? kStop : kRunaway);
        ChildOptions options;
        const std::string variable = std::string("GRIDHOST_MEMORY_LIMIT=") + run.value;
        options.extraEnvironment = variable;
        PtyChild child(GridhostProgram(), scratch.Path(), options);
        ASSERT_TRUE(child.WaitForOutput("not enough memory", 20000)) << child.Output();
        const std::size_t said = child.Output().find("gridhost: GRIDHOST_MEMORY_LIMIT=\"" + std::string(run.value) +
                                                     "\" is no size");
        EXPECT_EQ(said != std::string::npos, run.said) << child.Output();
        if (run.said) {
            EXPECT_LT(said, child.Output().find(kEntered));
            EXPECT_NE(child.Output().find("the ceiling stays at its default, ", said), std::string::npos);
        }
        child.Write("\r");
        ASSERT_TRUE(child.WaitForExit(5000));
    }
}
