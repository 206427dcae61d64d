// The watch over real files: a save in place or by rename counts once it is
// complete, and only the files that belong to the game count.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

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

// Polled as the frame loop polls, a slice at a time (here one entry each),
// a look still sees every save once, and only once it holds still; a
// folder whose other files change (the game's own saves) asks for looks
// but reports nothing.
TEST_F(FileWatchTest, PolledASliceAtATimeASaveCountsOnceAsWhole) {
    FileWatch watch("game");
    const auto PollsUntilSaved = [&watch](int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        int polls = 0;
        while (std::chrono::steady_clock::now() < end) {
            ++polls;
            if (watch.Poll(std::chrono::microseconds(0))) {
                return polls;
            }
            usleep(1000);
        }
        return 0;
    };
    EXPECT_EQ(PollsUntilSaved(300), 0);
    WriteFile("game/scores.txt", "10\n");
    EXPECT_EQ(PollsUntilSaved(300), 0);
    WriteFile("game/levels/one.lua", "return 3\n");
    EXPECT_GT(PollsUntilSaved(3000), 0);
    EXPECT_EQ(PollsUntilSaved(300), 0);
    // A new subfolder: its files count from its first save on.
    WriteFile("game/maps/first.lua", "return {}\n");
    EXPECT_GT(PollsUntilSaved(3000), 0);
    Later();
    WriteFile("game/maps/first.lua", "return {1}\n");
    EXPECT_GT(PollsUntilSaved(3000), 0);
}

// Links to folders, looping or not: each folder is walked once, so that
// eight links of a folder to itself (8^8 paths followed) cost nothing.
TEST_F(FileWatchTest, EachFolderIsWalkedOnceHoweverManyLinksLeadThere) {
    for (int i = 1; i <= 8; ++i) {
        ASSERT_EQ(symlink(".", ("game/l" + std::to_string(i)).c_str()), 0);
    }
    ASSERT_EQ(symlink("..", "game/levels/up"), 0);
    ASSERT_EQ(symlink("levels", "game/again"), 0);
    LuaFileWalk walk("game");
    walk.Finish();
    std::vector<StampedFile> files = walk.Files();
    std::sort(files.begin(), files.end());
    std::vector<std::string> inodes;
    for (const StampedFile& file : files) {
        inodes.push_back(std::to_string(file.second.identity));
    }
    EXPECT_EQ(files.size(), 3u);
    std::sort(inodes.begin(), inodes.end());
    EXPECT_EQ(std::unique(inodes.begin(), inodes.end()), inodes.end()) << "a file listed twice";
    // And a save in the folder reached through two ways still counts.
    FileWatch watch("game");
    WriteFile("game/levels/one.lua", "return 5\n");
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
