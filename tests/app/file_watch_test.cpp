// The watch over real files: a save in place or by rename counts once it is
// complete, and only the files that belong to the game count.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/file_watch.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace {

// File times are kept to the kernel's tick: a pause keeps two writes apart.
void Later() {
    usleep(20 * 1000);
}

// Looks until a save is reported, at most `looks` times.
int LooksUntilSaved(FileWatch& watch, int looks = 5) {
    for (int i = 1; i <= looks; ++i) {
        if (watch.Look()) {
            return i;
        }
    }
    return 0;
}

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile("game/FilesToLoad.lua", "LoadFile('board.lua')\n");
        WriteFile("game/board.lua", "board = {}\n");
        WriteFile("game/levels/one.lua", "return 1\n");
        WriteFile("game/scores.txt", "0\n");
        WriteFile("game/.git/hook.lua", "x\n");
        WriteFile("common/ui.lua", "ui = {}\n");
        Later();
    }
    ScratchDirectory scratch;
};

TEST_F(FileWatchTest, ASaveCountsOnceItHoldsStill) {
    FileWatch watch("game");
    EXPECT_EQ(LooksUntilSaved(watch), 0);

    WriteFile("game/board.lua", "board = {1}\n");
    // The first look sees the change, the second that it holds.
    EXPECT_EQ(LooksUntilSaved(watch), 2);
    EXPECT_EQ(LooksUntilSaved(watch), 0);

    // Caught half written: one look sees it still changing.
    WriteFile("game/board.lua", "board = ");
    EXPECT_FALSE(watch.Look());
    Later();
    WriteFile("game/board.lua", "board = {2}\n");
    EXPECT_FALSE(watch.Look());
    EXPECT_TRUE(watch.Look());
}

TEST_F(FileWatchTest, EverySortOfSaveOfTheGamesFilesCounts) {
    struct Case {
        const char* name;
        void (*save)();
    };
    const Case cases[] = {
        {"in place, same size", [] { WriteFile("game/board.lua", "board = {}\n"); }},
        {"a new file over the old by rename",
         [] {
             WriteFile("game/.board.lua.swp", "board = {3}\n");
             std::rename("game/.board.lua.swp", "game/board.lua");
         }},
        {"in a subfolder", [] { WriteFile("game/levels/one.lua", "return 2\n"); }},
        {"a new Lua file", [] { WriteFile("game/levels/two.lua", "return 2\n"); }},
        {"a Lua file removed", [] { std::remove("game/levels/two.lua"); }},
    };
    FileWatch watch("game");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.save();
        EXPECT_EQ(LooksUntilSaved(watch), 2);
        Later();
    }
}

TEST_F(FileWatchTest, OtherFilesDoNotCountUnlessAdded) {
    FileWatch watch("game");
    WriteFile("game/scores.txt", "120\n");        // the game's own data
    WriteFile("game/.git/hook.lua", "y\n");      // a dot folder
    WriteFile("common/ui.lua", "ui = {1}\n");    // outside, not loaded yet
    EXPECT_EQ(LooksUntilSaved(watch), 0);

    // A file loaded from outside the folder: from now on its saves count,
    // its being added does not.
    watch.Add("common/ui.lua");
    watch.Add("common/ui.lua");
    EXPECT_EQ(LooksUntilSaved(watch), 0);
    Later();
    WriteFile("common/ui.lua", "ui = {2}\n");
    EXPECT_EQ(LooksUntilSaved(watch), 2);
}

TEST_F(FileWatchTest, WaitReturnsSoonAfterASaveAndOtherwiseAfterItsTime) {
    FileWatch watch("game");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(watch.Wait(150));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    WriteFile("game/board.lua", "board = {4}\n");
    start = std::chrono::steady_clock::now();
    bool saved = false;
    for (int i = 0; i < 20 && !saved; ++i) {
        saved = watch.Wait(100);
    }
    EXPECT_TRUE(saved);
}

}  // namespace
