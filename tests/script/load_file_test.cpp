// LoadFile runs a file at once, relative to the current directory, and turns
// every failure into an argument error of its own; WriteDebug hands on the
// text and then a newline.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "script/script_host.h"
#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"

namespace {

using LoadFile = ScriptEnvironment;

TEST_F(LoadFile, MissingFileGivesTheLibrarysMessageWithTheSystemsReason) {
    EXPECT_EQ(Run("\nLoadFile('missing.lua')"),
              std::string("cases.lua:2: bad argument #1 to 'LoadFile' (cannot open missing.lua: ") +
                  std::strerror(ENOENT) + ")");
}

TEST_F(LoadFile, FailuresOfTheLoadedFileAreWrappedOnce) {
    WriteFile("raises.lua", "local x = 1\nerror('boom')\n");
    WriteFile("table.lua", "error({})\n");
    WriteFile("number.lua", "error(12, 0)\n");
    WriteFile("syntax.lua", "x = = 1\n");
    const struct {
        const char* file;
        const char* inside;
    } cases[] = {
        {"raises.lua", "raises.lua:2: boom"},
        {"table.lua", "(null)"},
        {"number.lua", "12"},
        {"syntax.lua", "syntax.lua:1: unexpected symbol near '='"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("LoadFile('") + c.file + "')"),
                  std::string("cases.lua:1: bad argument #1 to 'LoadFile' (") + c.inside + ")");
    }
    // The failures left nothing behind: a good file still loads.
    WriteFile("good.lua", "loaded = true\n");
    EXPECT_EQ(Results("LoadFile('good.lua') return loaded"), "true");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LoadFile, RunsTheFileEachTimeWithNoArgumentsAndDropsItsResults) {
    WriteFile("count.lua",
                  "count = (count or 0) + 1\n"
                  "arguments = select('#', ...)\n"
                  "return 'dropped', 2\n");
    EXPECT_EQ(Results("return select('#', LoadFile('count.lua'))"), "0");
    EXPECT_EQ(Results("LoadFile('count.lua') return count, arguments"), "2,0");
}

TEST_F(LoadFile, PathsAreRelativeToTheCurrentDirectoryNotToTheCaller) {
    WriteFile("which.lua", "who = 'top'\n");
    WriteFile("sub/which.lua", "who = 'sub'\n");
    WriteFile("sub/caller.lua", "LoadFile('which.lua')\n");
    WriteFile("sub/alone.lua", "alone = true\n");
    WriteFile("sub/loads_alone.lua", "LoadFile('alone.lua')\n");
    EXPECT_EQ(Results("LoadFile('sub/caller.lua') return who"), "top");
    EXPECT_EQ(Results("LoadFile('./sub/which.lua') return who"), "sub");
    EXPECT_EQ(Run("LoadFile('sub/loads_alone.lua')"),
              std::string("cases.lua:1: bad argument #1 to 'LoadFile' (sub/loads_alone.lua:1: "
                          "bad argument #1 to 'LoadFile' (cannot open alone.lua: ") +
                  std::strerror(ENOENT) + "))");
}

TEST_F(LoadFile, SyntaxErrorTwoLevelsBelowTheStartFileIsWrappedOncePerLevel) {
    WriteFile("FilesToLoad.lua", "LoadFile('game.lua')\n");
    WriteFile("game.lua", "-- the game\nLoadFile('parts/board.lua')\n");
    WriteFile("parts/board.lua", "local size = 3\nsize = = 4\n");
    ScriptHost host(*console);
    EXPECT_TRUE(host.stop);
    const std::vector<scripted::MessageBoxShown>& boxes = scripted::Recorded().boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lua error!");
    EXPECT_EQ(boxes[0].text,
              "FilesToLoad.lua:1: bad argument #1 to 'LoadFile' ("
              "game.lua:2: bad argument #1 to 'LoadFile' ("
              "parts/board.lua:2: unexpected symbol near '='))");
}

TEST_F(LoadFile, ArgumentErrorInTheStartFileNamesItsLine) {
    WriteFile("FilesToLoad.lua", "function Draw() end\n\nDrawSquare(1, 1, 'a', 1)\n");
    ScriptHost host(*console);
    const std::vector<scripted::MessageBoxShown>& boxes = scripted::Recorded().boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "FilesToLoad.lua:3: bad argument #5 to 'DrawSquare' (number expected, got no value)");
}

using WriteDebug = ScriptEnvironment;

TEST_F(WriteDebug, SendsTheTextAndThenANewlineAsTwoWrites) {
    const struct {
        const char* call;
        std::vector<std::string> writes;
    } cases[] = {
        {"WriteDebug('')", {"", "\n"}},
        {"WriteDebug(12)", {"12", "\n"}},
        {"WriteDebug(0.1)", {"0.1", "\n"}},
        {"WriteDebug('score: 3', 'ignored')", {"score: 3", "\n"}},
        {"WriteDebug('cut\\0here')", {"cut", "\n"}},
        {"WriteDebug('two\\nlines')", {"two\nlines", "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        scripted::Recorded().debugWrites.clear();
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(scripted::Recorded().debugWrites, c.writes);
    }
}

}  // namespace
