// The program installed as a user installs it: `cmake --install` into a
// scratch prefix, then each installed example played from its own folder
// with the installed binary, in tmux, and shared with the installed
// program alone; and a tree that built the program alone, as the demo's,
// installs too.
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/needed_programs.h"

namespace {

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string log = RunCommand(std::string(GRIDHOST_CMAKE) + " --install " +
                                           Quote(GRIDHOST_BUILD_DIR) + " --prefix " + Quote(prefix) +
                                           " 2>&1; echo \"[status $?]\"");
        ASSERT_NE(log.find("[status 0]"), std::string::npos) << log;
    }

    const ScratchDirectory scratch;
    const std::string prefix = scratch.Path() + "/prefix";
};

TEST_F(Install, PutsTheProgramTheExamplesTheGuideAndTheManualPage) {
    EXPECT_EQ(access((prefix + "/bin/gridhost").c_str(), X_OK), 0);
    for (const char* file : {
             "share/gridhost/examples/common/ui.lua",
             "share/gridhost/examples/life/FilesToLoad.lua",
             "share/gridhost/examples/minesweeper/FilesToLoad.lua",
             "share/gridhost/examples/input_monitor/FilesToLoad.lua",
             "share/gridhost/examples/snake/FilesToLoad.lua",
             "share/gridhost/examples/key_monitor/FilesToLoad.lua",
             "share/doc/gridhost/script-guide.md",
             "share/doc/gridhost/copyright",
             "share/man/man1/gridhost.1.gz",
         }) {
        struct stat info{};
        EXPECT_EQ(stat((prefix + "/" + file).c_str(), &info), 0) << file;
        EXPECT_GT(info.st_size, 0) << file;
    }
    // The manual page is well-formed man(7): groff warns of nothing, and it
    // reads as gridhost(1) with its sections.
    const std::string page = Quote(prefix + "/share/man/man1/gridhost.1.gz");
    EXPECT_EQ(RunCommand("zcat " + page + " | groff -man -Tutf8 -ww -z 2>&1"), "");
    const std::string text = RunCommand("zcat " + page + " | groff -man -Tascii -P-cbou 2>/dev/null");
    EXPECT_EQ(text.rfind("GRIDHOST(1)", 0), 0u) << text;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "DEBUG OUTPUT",
                                "EXIT STATUS", "ENVIRONMENT", "FILES"}) {
        EXPECT_NE(text.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    }
    EXPECT_NE(text.find("LUA_PATH"), std::string::npos);
    // The copyright file carries the notice of the Lua built into the program.
    EXPECT_NE(ReadFile(prefix + "/share/doc/gridhost/copyright").find("Lua.org, PUC-Rio"),
              std::string::npos);
}

TEST_F(Install, EachInstalledExamplePlaysFromItsOwnFolder) {
    GRIDHOST_NEEDS("tmux");
    // The example, what its picture shows once it runs, what Enter and two
    // seconds of play make it show or no longer show, and the keys that
    // quit it.
    struct Case {
        const char* folder;
        const char* shows;
        const char* appears;
        const char* gone;
        const char* quit;
    };
    const Case cases[] = {
        {"life", "LIFE", "Pause", "gen 0 ", "Escape"},
        {"minesweeper", "MINESWEEPER", "Click any cell to start", nullptr, "Escape"},
        {"input_monitor", "INPUT MONITOR", "Enter pressed", nullptr, "Escape Escape"},
        // Playing after Enter; Escape ends the game, then leaves its end,
        // then quits.
        {"snake", "SNAKE", "length 3", "Best snakes", "Escape Escape Escape"},
        {"key_monitor", "KEY MONITOR", "enter     1", nullptr, "Escape Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TmuxPane pane(prefix + "/share/gridhost/examples/" + c.folder, prefix + "/bin/gridhost", 80,
                      25);
        ASSERT_TRUE(pane.WaitForText(c.shows)) << pane.Capture();
        // A few seconds of play, running (Life) with no box and no exit.
        pane.SendKeys("Enter");
        sleep(2);
        std::string screen = pane.Capture();
        EXPECT_EQ(screen.find("Lua error!"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("[exit "), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.shows), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.appears), std::string::npos) << screen;
        if (c.gone != nullptr) {
            EXPECT_EQ(screen.find(c.gone), std::string::npos) << screen;
        }

        // Each key apart, as a hand presses them: keys sent together are,
        // without release reports, one key held.
        std::istringstream keys(c.quit);
        for (std::string key; keys >> key;) {
            pane.SendKeys(key);
            usleep(150 * 1000);
        }
        ASSERT_TRUE(pane.WaitForExit()) << pane.Capture();
        EXPECT_EQ(pane.ExitStatus(), 0);
        screen = pane.Capture();
        EXPECT_EQ(screen.find("Lua error!"), std::string::npos) << screen;
    }
}

TEST_F(Install, TheInstalledProgramAloneSharesAGame) {
    const std::string share = prefix + "/share/gridhost";
    struct stat info{};
    if (stat((share + "/web/gridhost.wasm").c_str(), &info) != 0 ||
        stat((share + "/windows/gridhost.exe").c_str(), &info) != 0) {
        GTEST_SKIP() << "the web program and gridhost.exe are not built (build-web/, build-windows/), so not installed";
    }
    // A game of the user's own, beside a copy of the examples' shared files.
    const std::string games = scratch.Path() + "/games";
    RunCommand("cp -R " + Quote(prefix + "/share/gridhost/examples") + " " + Quote(games));
    WriteFile(games + "/life/GameInfo.txt", "title = Life, the game\nname = life2\n");
    const std::string program = Quote(prefix + "/bin/gridhost");
    const std::string log = RunCommand("cd " + Quote(scratch.Path()) + " && " + program +
                                       " --pack web --zip games/life && " + program +
                                       " --pack windows games/life 2>&1; echo \"[status $?]\"");
    ASSERT_NE(log.find("[status 0]"), std::string::npos) << log;
    EXPECT_NE(log.find("packs ../common/ui.lua"), std::string::npos) << log;
    // Named after the game, where the author stood.
    for (const char* made : {"life2-web/index.html", "life2-web/gridhost.wasm", "life2-web/game.data",
                             "life2-web.zip", "life2-windows-x86_64.zip"}) {
        EXPECT_EQ(stat((scratch.Path() + "/" + made).c_str(), &info), 0) << made;
    }
    EXPECT_NE(ReadFile(scratch.Path() + "/life2-web/game.js").find("\"title\": \"Life, the game\""),
              std::string::npos);
    const std::string zipped = RunCommand("cd " + Quote(scratch.Path()) + " && python3 -m zipfile -l life2-windows-x86_64.zip");
    EXPECT_NE(zipped.find("life2-windows-x86_64/life/life2.exe"), std::string::npos) << zipped;
    EXPECT_NE(zipped.find("life2-windows-x86_64/common/ui.lua"), std::string::npos) << zipped;
}

// What the demo does: a tree configured and built for the program alone,
// then installed. The manual page must come with the program.
TEST(InstallAfterDemo, ATreeOfTheProgramAloneInstalls) {
    const ScratchDirectory scratch;
    const std::string tree = Quote(scratch.Path() + "/build");
    const std::string log = RunCommand(
        std::string(GRIDHOST_CMAKE) + " -S " + Quote(GRIDHOST_SOURCE_DIR) + " -B " + tree +
        " -DGRIDHOST_BUILD_TESTS=OFF -DGRIDHOST_BUILD_BENCHMARKS=OFF " + Quote(GRIDHOST_LUA_SOURCE) +
        " -DCMAKE_CXX_COMPILER=" + Quote(GRIDHOST_CXX) + " -DCMAKE_C_COMPILER=" + Quote(GRIDHOST_CC) +
        " -DGRIDHOST_WEB_TEMPLATE=/nonexistent -DGRIDHOST_WINDOWS_TEMPLATE=/nonexistent >/dev/null 2>&1 && " +
        GRIDHOST_CMAKE + " --build " + tree + " --target gridhost -j 4 >/dev/null 2>&1 && " + GRIDHOST_CMAKE +
        " --install " + tree + " --prefix " + Quote(scratch.Path() + "/prefix") + " 2>&1; echo \"[status $?]\"");
    EXPECT_NE(log.find("[status 0]"), std::string::npos) << log;
    struct stat info{};
    EXPECT_EQ(stat((scratch.Path() + "/prefix/share/man/man1/gridhost.1.gz").c_str(), &info), 0);
}

}  // namespace
