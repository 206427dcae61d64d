// The author's loop with the built program: the command line answered
// without touching the terminal, a game folder named, --watch running the
// game again after every save with the picture on screen all the while, and
// --trace's tracebacks in the box; arguments that change nothing leave the
// bytes on the terminal as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/pty_child.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/needed_programs.h"

namespace {

const char kNormalModes[] = "alt=0 cursor=1 mouse=0 motion=0 sgr=0 keypad=0 wrap=1";
const char kLeaveScreen[] = "\x1b[?1049l";

// A game whose picture says which version of its file runs and how many
// steps it has made since it started; Escape ends it.
std::string Game(const std::string& version) {
    return "local steps = 0\n"
           "function Update() steps = steps + 1 if IsEscapePressed() then return true end end\n"
           "function Draw()\n"
           "  Clear()\n"
           "  local s = string.format('" + version + " %d', steps)\n"
           "  for i = 1, #s do DrawSquare(i, 1, s:sub(i, i), Colors.White, Colors.Black) end\n"
           "end\n";
}

// Saves as editors do that write a new file and rename it over the old.
void SaveByRename(const std::string& path, const std::string& text) {
    WriteFile(path + ".new~", text);
    ASSERT_EQ(std::rename((path + ".new~").c_str(), path.c_str()), 0);
}

std::string FirstRow(TmuxPane& pane) {
    const std::string screen = pane.Capture();
    return screen.substr(0, screen.find('\n'));
}

TEST(AuthorLoopTest, TheCommandLineIsAnsweredWithoutTouchingTheTerminal) {
    GRIDHOST_NEEDS("tmux");
    struct Case {
        const char* arguments;
        int status;
        const char* shown;     // on the terminal, through the stream the case keeps
        const char* redirect;  // the other stream away
        bool usage;            // the usage follows
    };
    const std::string version = std::string("gridhost ") + GRIDHOST_VERSION;
    const Case cases[] = {
        {"--help", 0, "Usage: gridhost [OPTIONS] [GAME_DIR]", " 2>/dev/null", true},
        {"--version", 0, version.c_str(), " 2>/dev/null", false},
        {"--bogus", 2, "gridhost: unknown option '--bogus'", " >/dev/null", true},
        {"nowhere", 2, "gridhost: cannot enter the game folder 'nowhere': No such file or directory",
         " >/dev/null", true},
        {"FilesToLoad.lua", 2, "gridhost: cannot enter the game folder 'FilesToLoad.lua': Not a directory",
         " >/dev/null", true},
    };
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", Game("v1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        {
            // Rows enough for the whole usage.
            TmuxPane pane(scratch.Path(), GridhostProgram() + " " + c.arguments + c.redirect, 90, 50);
            ASSERT_TRUE(pane.WaitForExit());
            EXPECT_EQ(pane.ExitStatus(), c.status);
            const std::string screen = pane.Capture();
            EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
            EXPECT_EQ(screen.find("Usage: gridhost") != std::string::npos, c.usage) << screen;
            EXPECT_EQ(pane.Modes(), kNormalModes);
        }
        // Not one control sequence reached the terminal, and its settings
        // are as they were.
        ChildOptions options;
        options.arguments = {c.arguments};
        PtyChild child(GridhostProgram(), scratch.Path(), options);
        ASSERT_TRUE(child.WaitForExit());
        EXPECT_EQ(WEXITSTATUS(child.Status()), c.status);
        EXPECT_EQ(child.Output().find('\x1b'), std::string::npos);
        EXPECT_NE(child.Output().find(c.shown), std::string::npos);
        EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
    }
}

TEST(AuthorLoopTest, AGameFolderIsEnteredBeforeTheGameStarts) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("games/mygame/FilesToLoad.lua", "LoadFile('game.lua')\n");
    WriteFile("games/mygame/game.lua", Game("from its folder"));
    for (const std::string& folder : {std::string("games/mygame/"), scratch.Path() + "/games/mygame"}) {
        SCOPED_TRACE(folder);
        TmuxPane pane(scratch.Path(), GridhostProgram() + " " + folder, 90, 30);
        ASSERT_TRUE(pane.WaitForText("from its folder")) << pane.Capture();
        pane.SendBytes("\x1b");
        ASSERT_TRUE(pane.WaitForExit());
        EXPECT_EQ(pane.ExitStatus(), 0);
        EXPECT_EQ(pane.Modes(), kNormalModes);
    }
}

TEST(AuthorLoopTest, WatchRunsTheGameAgainFromTheStartAfterEverySave) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("common/ui.lua", "label = 'ui one'\n");
    WriteFile("game/FilesToLoad.lua", "LoadFile('../common/ui.lua')\nLoadFile('game.lua')\n");
    WriteFile("game/game.lua", Game("v1"));
    TmuxPane pane(scratch.Path() + "/game", GridhostProgram() + " --watch", 90, 30);
    ASSERT_TRUE(pane.WaitForText("v1 ")) << pane.Capture();
    // Let it run a while: a game started again counts its steps from 0, one
    // that went on would count on from here.
    int stepsBefore = 0;
    for (int i = 0; i < 250 && stepsBefore < 100; ++i) {
        usleep(20 * 1000);
        stepsBefore = std::atoi(FirstRow(pane).c_str() + 3);
    }
    ASSERT_GE(stepsBefore, 100) << FirstRow(pane);

    WriteFile("game/game.lua", Game("v2"));  // in place
    ASSERT_TRUE(pane.WaitForText("v2 ")) << pane.Capture();
    EXPECT_LT(std::atoi(FirstRow(pane).c_str() + 3), stepsBefore) << FirstRow(pane);
    EXPECT_EQ(pane.Format("#{alternate_on}"), "1");

    usleep(200 * 1000);
    SaveByRename("game/game.lua", Game("v3"));
    ASSERT_TRUE(pane.WaitForText("v3 ")) << pane.Capture();

    // A file loaded from outside the folder counts as well.
    WriteFile("common/ui.lua", "error('ui two')\n");
    ASSERT_TRUE(pane.WaitForText("ui two")) << pane.Capture();
    EXPECT_TRUE(pane.WaitForText("stack traceback:"));
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForText("Waiting for a save to run the game again.")) << pane.Capture();
    // It waits: it does not end.
    usleep(300 * 1000);
    EXPECT_EQ(pane.Capture().find("[exit "), std::string::npos);
    EXPECT_EQ(pane.Format("#{alternate_on}"), "1");

    WriteFile("common/ui.lua", "label = 'ui three'\n");
    ASSERT_TRUE(pane.WaitForText("v3 ")) << pane.Capture();
    EXPECT_EQ(pane.Capture().find("Waiting for a save"), std::string::npos);
    // Update returning true ends watching as it ends a run.
    pane.SendBytes("\x1b");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

// After waiting for a save, a run whose first Draw fails shows its box over
// the last picture, without the word that we wait below it.
TEST(AuthorLoopTest, WatchTakesTheWaitingRowAwayWhenTheNextRunStarts) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", Game("v1"));
    TmuxPane pane(scratch.Path(), GridhostProgram() + " --watch", 80, 25);
    ASSERT_TRUE(pane.WaitForText("v1 ")) << pane.Capture();
    WriteFile("FilesToLoad.lua", "error('start fails')\n");
    ASSERT_TRUE(pane.WaitForText("start fails")) << pane.Capture();
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForText("Waiting for a save to run the game again.")) << pane.Capture();
    WriteFile("FilesToLoad.lua", "function Update() end\nfunction Draw() error('draw fails') end\n");
    ASSERT_TRUE(pane.WaitForText("draw fails")) << pane.Capture();
    EXPECT_EQ(pane.Capture().find("Waiting for a save"), std::string::npos) << pane.Capture();
    pane.SendKeys("C-c");
    ASSERT_TRUE(pane.WaitForExit());
}

// A folder without a start file: the library's box as always, and once
// the terminal is put back, the folder named whole on standard error.
TEST(AuthorLoopTest, AFolderWithoutAStartFileIsNamedAfterTheRun) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    TmuxPane pane(scratch.Path(), GridhostProgram(), 100, 30);
    ASSERT_TRUE(pane.WaitForText("cannot open FilesToLoad.lua")) << pane.Capture();
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
    // The rows as one text: a long path wraps.
    std::string screen = pane.Capture();
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    const std::size_t box = screen.find("cannot open FilesToLoad.lua");
    const std::size_t named = screen.find("gridhost: there is no FilesToLoad.lua in " + scratch.Path());
    EXPECT_NE(named, std::string::npos) << screen;
    EXPECT_LT(box, named) << screen;
    // Through standard error alone.
    TmuxPane quiet(scratch.Path(), GridhostProgram() + " 2>/dev/null", 100, 30);
    ASSERT_TRUE(quiet.WaitForText("cannot open FilesToLoad.lua")) << quiet.Capture();
    quiet.SendKeys("Enter");
    ASSERT_TRUE(quiet.WaitForExit());
    EXPECT_EQ(quiet.Capture().find("there is no FilesToLoad.lua"), std::string::npos) << quiet.Capture();
}

// GameInfo.txt's title is the window's while the game plays: pushed on the
// terminal's stack of titles, set, and popped on the way out. Without the
// file the terminal gets no word of titles.
TEST(AuthorLoopTest, TheGamesTitleIsTheWindowsWhileItPlays) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("named/FilesToLoad.lua", Game("named"));
    WriteFile("named/GameInfo.txt", "title = Brick Breaker\nname = brick\n");
    WriteFile("plain/FilesToLoad.lua", Game("plain"));
    {
        TmuxPane pane(scratch.Path() + "/named", GridhostProgram(), 80, 25);
        ASSERT_TRUE(pane.WaitForText("named ")) << pane.Capture();
        EXPECT_EQ(pane.Format("#{pane_title}"), "Brick Breaker");
        pane.SendBytes("\x1b");
        ASSERT_TRUE(pane.WaitForExit());
    }
    for (const char* game : {"named", "plain"}) {
        SCOPED_TRACE(game);
        PtyChild child(GridhostProgram(), scratch.Path() + "/" + game, ChildOptions());
        ASSERT_TRUE(child.WaitForOutput(std::string(game) + " "));
        child.Write("\x1b");
        ASSERT_TRUE(child.WaitForExit());
        const std::string output = child.Output();
        const bool named = std::string(game) == "named";
        const std::size_t set = output.find("\x1b[22;0t\x1b]2;Brick Breaker\x07");
        EXPECT_EQ(set != std::string::npos, named);
        EXPECT_EQ(output.find("\x1b[23;0t", set == std::string::npos ? 0 : set) != std::string::npos, named);
        if (!named) {
            EXPECT_EQ(output.find("\x1b]2;"), std::string::npos);
        }
    }
}

TEST(AuthorLoopTest, WatchNeverShowsTheShellBetweenRuns) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", Game("first"));
    ChildOptions options;
    options.arguments = {"--watch"};
    PtyChild child(GridhostProgram(), scratch.Path(), options);
    ASSERT_TRUE(child.WaitForOutput("first "));
    const std::size_t start = child.Output().size();
    // Runs again after a fix of an error, after a failing start file, and
    // after a plain edit; the terminal stays on the picture's screen.
    const char* const saves[] = {"function Draw() error('broken', 0) end\n", "syntax error here\n"};
    for (const char* save : saves) {
        SCOPED_TRACE(save);
        usleep(100 * 1000);
        const std::size_t from = child.Output().size();
        WriteFile("FilesToLoad.lua", save);
        ASSERT_TRUE(child.WaitForOutput("Lua error!", 5000, from));
        child.Write("\r");
        ASSERT_TRUE(child.WaitForOutput("Ctrl+C ends watching", 5000, from));
    }
    WriteFile("FilesToLoad.lua", Game("second"));
    ASSERT_TRUE(child.WaitForOutput("second ", 5000, start));
    EXPECT_EQ(child.Output().find(kLeaveScreen, start), std::string::npos);
    const std::size_t from = child.Output().size();
    usleep(100 * 1000);
    SaveByRename("FilesToLoad.lua", Game("third"));
    ASSERT_TRUE(child.WaitForOutput("third ", 5000, from));
    EXPECT_EQ(child.Output().find(kLeaveScreen, from), std::string::npos);

    // Ctrl+C ends watching, the terminal put back.
    child.Write("\x03");
    ASSERT_TRUE(child.WaitForExit());
    EXPECT_TRUE(WIFSIGNALED(child.Status()) && WTERMSIG(child.Status()) == SIGINT) << child.Status();
    EXPECT_NE(child.Output().find(kLeaveScreen, from), std::string::npos);
    EXPECT_TRUE(SameSettings(child.Settings(), child.SettingsBefore()));
}

// A game that runs out of memory with all of it kept: its box comes (the
// hints find no room), and watching goes on.
TEST(AuthorLoopTest, WatchGoesOnAfterAGameRanOutOfMemory) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", "function Update() end\nfunction Draw() while true do list = {list} end end\n");
    ChildOptions options;
    options.arguments = {"--watch"};
    options.extraEnvironment = "GRIDHOST_MEMORY_LIMIT=16";
    PtyChild child(GridhostProgram(), scratch.Path(), options);
    ASSERT_TRUE(child.WaitForOutput("not enough memory", 10000)) << child.Output();
    EXPECT_EQ(child.Output().find("Lua panic!"), std::string::npos);
    child.ReadFor(100);
    child.Write("\r");
    ASSERT_TRUE(child.WaitForOutput("Ctrl+C ends watching")) << child.Output();
    WriteFile("FilesToLoad.lua", Game("fixed"));
    ASSERT_TRUE(child.WaitForOutput("fixed ")) << "not run again after the save";
    child.Write("\x1b");
    ASSERT_TRUE(child.WaitForExit());
    EXPECT_TRUE(WIFEXITED(child.Status()) && WEXITSTATUS(child.Status()) == 0) << child.Status();
}

// Eight links of the folder to itself: the game starts at once, and saves
// still count.
TEST(AuthorLoopTest, WatchStartsBesideLinksThatLoop) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", Game("one"));
    for (int i = 1; i <= 8; ++i) {
        ASSERT_EQ(symlink(".", (scratch.Path() + "/l" + std::to_string(i)).c_str()), 0);
    }
    ChildOptions options;
    options.arguments = {"--watch"};
    PtyChild child(GridhostProgram(), scratch.Path(), options);
    ASSERT_TRUE(child.WaitForOutput("one ")) << "the game did not start";
    const std::size_t from = child.Output().size();
    WriteFile("FilesToLoad.lua", Game("two"));
    ASSERT_TRUE(child.WaitForOutput("two", 5000, from));
    child.Write("\x1b");
    ASSERT_TRUE(child.WaitForExit());
    EXPECT_TRUE(WIFEXITED(child.Status()) && WEXITSTATUS(child.Status()) == 0) << child.Status();
}

// A save that leaves a FIFO where a file of the game was: refused, said in
// the box, and watching goes on until a file is back.
TEST(AuthorLoopTest, WatchRefusesAFifoInPlaceOfAFileAndWaits) {
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", "LoadFile('game.lua')\n");
    WriteFile("game.lua", Game("one"));
    ChildOptions options;
    options.arguments = {"--watch"};
    PtyChild child(GridhostProgram(), scratch.Path(), options);
    ASSERT_TRUE(child.WaitForOutput("one "));
    ASSERT_EQ(std::remove("game.lua"), 0);
    ASSERT_EQ(mkfifo("game.lua", 0600), 0);
    ASSERT_TRUE(child.WaitForOutput("not a regular file")) << "held by the FIFO";
    child.ReadFor(100);
    child.Write("\r");
    ASSERT_TRUE(child.WaitForOutput("Ctrl+C ends watching"));
    const std::size_t from = child.Output().size();
    ASSERT_EQ(std::remove("game.lua"), 0);
    WriteFile("game.lua", Game("two"));
    ASSERT_TRUE(child.WaitForOutput("two", 5000, from));
    child.Write("\x1b");
    ASSERT_TRUE(child.WaitForExit());
    EXPECT_TRUE(WIFEXITED(child.Status()) && WEXITSTATUS(child.Status()) == 0) << child.Status();
}

TEST(AuthorLoopTest, CtrlCEndsWatchingWhileItWaitsForASave) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua", "error('at once', 0)\n");
    TmuxPane pane(scratch.Path(), GridhostProgram() + " --watch", 90, 30);
    ASSERT_TRUE(pane.WaitForText("at once"));
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForText("Ctrl+C ends watching"));
    pane.SendKeys("C-c");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 128 + SIGINT);
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

TEST(AuthorLoopTest, TraceShowsWhereTheErrorCameFromInTheBox) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile("FilesToLoad.lua",
              "local function paint(color) DrawSquare(1, 1, '#', color, Colors.Black) end\n"
              "function Draw() paint(Colors.Whte) end\n"
              "function Update() end\n");
    TmuxPane pane(scratch.Path(), GridhostProgram() + " --trace", 90, 30);
    ASSERT_TRUE(pane.WaitForText("stack traceback:")) << pane.Capture();
    const std::string screen = pane.Capture();
    EXPECT_NE(screen.find("FilesToLoad.lua:1: bad argument #4 to 'DrawSquare'"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[C]: in function 'DrawSquare'"), std::string::npos) << screen;
    EXPECT_NE(screen.find("FilesToLoad.lua:1: in function 'paint'"), std::string::npos) << screen;
    EXPECT_NE(screen.find("FilesToLoad.lua:2: in function <FilesToLoad.lua:2>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Hint: Colors.Whte does not exist"), std::string::npos) << screen;
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
}

// The same script, started in three ways that must not differ on the
// terminal: plainly from its folder, with the folder named, and with
// --trace when nothing fails.
TEST(AuthorLoopTest, ArgumentsThatChangeNothingLeaveTheBytesAlone) {
    ScratchDirectory scratch;
    WriteFile("game/FilesToLoad.lua",
              "local n = 0\n"
              "function Update() n = n + 1 print('step', n) if n >= 40 then return true end end\n"
              "function Draw()\n"
              "  Clear()\n"
              "  for y = 1, HEIGHT do for x = 1, WIDTH do\n"
              "    DrawSquare(x, y, string.char(65 + (x + y) % 26), (x + y) % 16, y % 16)\n"
              "  end end\n"
              "end\n");
    struct Start {
        const char* name;
        std::string directory;
        std::vector<std::string> arguments;
    };
    const Start starts[] = {
        {"no argument", scratch.Path() + "/game", {}},
        {"the folder named", scratch.Path(), {"game"}},
        {"--trace", scratch.Path() + "/game", {"--trace"}},
    };
    std::string first;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        ChildOptions options;
        options.arguments = start.arguments;
        PtyChild child(GridhostProgram(), start.directory, options);
        ASSERT_TRUE(child.WaitForExit(10000));
        EXPECT_EQ(WEXITSTATUS(child.Status()), 0);
        EXPECT_NE(child.Output().find("step\t40"), std::string::npos);
        if (first.empty()) {
            first = child.Output();
        } else {
            EXPECT_TRUE(child.Output() == first) << "the bytes differ";
        }
    }
}

}  // namespace
