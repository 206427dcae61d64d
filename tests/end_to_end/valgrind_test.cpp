// The program end to end under valgrind's memcheck, on a pseudo-terminal:
// a game played, a window resized, an error box, a panic and a missing
// start file. Each run must end as it should with no memcheck error and no
// block lost.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/sanitizer_build.h"
#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/pty_child.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/needed_programs.h"

namespace {

const char kValgrind[] = "/usr/bin/valgrind";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class UnderValgrind : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(GRIDHOST_ASAN) || defined(GRIDHOST_TSAN)
        GTEST_SKIP() << "memcheck cannot run a program built with a sanitizer";
#endif
        if (access(kValgrind, X_OK) != 0) {
            GRIDHOST_NEEDS("valgrind");
        }
    }

    ChildOptions Memcheck() {
        log = scratch.Path() + "/memcheck.log";
        ChildOptions options;
        options.launcher = {kValgrind, "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
                            "--show-leak-kinds=definite,indirect", "--errors-for-leak-kinds=definite,indirect",
                            "--track-origins=yes", "--log-file=" + log};
        return options;
    }

    // The run ended with `status` and memcheck found nothing.
    void ExpectClean(PtyChild& child, int status) {
        ASSERT_TRUE(child.WaitForExit(60000)) << "still running";
        const std::string report = ReadAll(log);
        ASSERT_TRUE(WIFEXITED(child.Status())) << report;
        EXPECT_EQ(WEXITSTATUS(child.Status()), status) << report;
        EXPECT_NE(report.find("ERROR SUMMARY: 0 errors from 0 contexts"), std::string::npos) << report;
    }

    ScratchDirectory scratch;
    std::string log;
};

TEST_F(UnderValgrind, PlayingAGame) {
    const std::string game = std::string(GRIDHOST_EXAMPLES) + "/life";
    PtyChild child(GridhostProgram(), game, Memcheck());
    ASSERT_TRUE(child.WaitForOutput("\x1b[?1049h", 30000)) << ReadAll(log);
    child.ReadFor(1500);
    // Paint a few cells, run, resize the window small and back, quit.
    for (const char* cell : {"10;8", "11;8", "12;8", "11;9"}) {
        child.Write(std::string("\x1b[<0;") + cell + "M\x1b[<0;" + cell + "m");
        child.ReadFor(300);
    }
    child.Write("\r");
    child.ReadFor(1500);
    child.Resize(40, 10);
    child.ReadFor(1000);
    child.Resize(100, 30);
    child.ReadFor(1000);
    child.Write("\x1b");
    ExpectClean(child, 0);
}

TEST_F(UnderValgrind, BoxesAndBadStartFiles) {
    const struct {
        const char* name;
        const char* script;  // nullptr: no start file
        const char* caption;
        int status;
    } runs[] = {
        {"error", "function Draw() Clear() end function Update() error('stop here', 0) end", "Lua error!", 0},
        {"panic",
         "function Draw() end setmetatable(_G, {__index = function(t, k) error('no ' .. k, 0) end})",
         "Lua panic!", 1},
        {"missing start file", nullptr, "Lua error!", 0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        unlink("FilesToLoad.lua");
        if (run.script != nullptr) {
            WriteFile("FilesToLoad.lua", run.script);
        }
        PtyChild child(GridhostProgram(), scratch.Path(), Memcheck());
        ASSERT_TRUE(child.WaitForOutput(run.caption, 30000)) << ReadAll(log);
        child.ReadFor(500);
        child.Write("\r");
        ExpectClean(child, run.status);
    }
}

}  // namespace
