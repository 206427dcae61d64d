// Bad start files, bad files given to LoadFile and runaway recursion: each is
// reported in one "Lua error!" box, the run ends in order and nothing is left
// behind.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/message_box.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

using scriptedruns::BoxesShown;

// A chunk precompiled by this very library, so that only the damage done to
// it below can make it unacceptable.
std::string PrecompiledChunk() {
    lua_State* L = luaL_newstate();
    luaL_loadstring(L, "local t = {} for i = 1, 10 do t[i] = i * i end return t");
    std::string bytes;
    lua_dump(L, [](lua_State*, const void* p, size_t size, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
        return 0;
    }, &bytes);
    lua_close(L);
    return bytes;
}

struct BadFile {
    const char* kind;
    std::function<void(const std::string& name)> make;
    // The library's message for a file of this kind called `name`.
    std::function<std::string(const std::string& name)> message;
};

std::vector<BadFile> BadFiles() {
    return {
        {"missing", [](const std::string&) {},
         [](const std::string& n) { return "cannot open " + n + ": No such file or directory"; }},
        {"directory", [](const std::string& n) { mkdir(n.c_str(), 0755); },
         [](const std::string& n) { return "cannot read " + n + ": Is a directory"; }},
        {"binary garbage",
         [](const std::string& n) { WriteFile(n, std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe", 12)); },
         [](const std::string& n) { return n + ":1: unexpected symbol near 'char(127)'"; }},
        {"truncated precompiled chunk",
         [](const std::string& n) { WriteFile(n, PrecompiledChunk().substr(0, 40)); },
         [](const std::string& n) { return n + ": unexpected end in precompiled chunk"; }},
        {"precompiled chunk of another release",
         [](const std::string& n) {
             std::string chunk = PrecompiledChunk();
             chunk[4] = 0x52;
             WriteFile(n, chunk);
         },
         [](const std::string& n) { return n + ": bad header in precompiled chunk"; }},
        {"text with a zero byte",
         [](const std::string& n) { WriteFile(n, std::string("x = 1\0y = 2\n", 12)); },
         [](const std::string& n) { return n + ":1: unexpected symbol near '='"; }},
    };
}

class ScriptFaults : public ::testing::Test {
protected:
    ScratchDirectory scratch;
};

// The run ended in order: both screen buffers released, exit status 0.
void ExpectOrderlyEnd(int status) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scripted::Recorded().created.size(), 2u);
    std::vector<HANDLE> closed = scripted::Recorded().closed;
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, scripted::Recorded().created);
}

TEST_F(ScriptFaults, BadStartFileIsReportedOnceAndTheLoopNeverRuns) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.kind);
        std::filesystem::remove_all("FilesToLoad.lua");
        bad.make("FilesToLoad.lua");
        const int status = scriptedruns::RunToEnd();
        EXPECT_EQ(BoxesShown(), "Lua error!|" + bad.message("FilesToLoad.lua") + "|48\n");
        EXPECT_TRUE(scripted::Recorded().writes.empty());
        ExpectOrderlyEnd(status);
    }
}

TEST_F(ScriptFaults, BadFileGivenToLoadFileIsItsArgumentError) {
    WriteFile("FilesToLoad.lua",
              "LoadFile('target')\n"
              "function Update() return true end\n"
              "function Draw() end\n");
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.kind);
        std::filesystem::remove_all("target");
        bad.make("target");
        const int status = scriptedruns::RunToEnd();
        EXPECT_EQ(BoxesShown(), "Lua error!|FilesToLoad.lua:1: bad argument #1 to 'LoadFile' (" +
                                    bad.message("target") + ")|48\n");
        ExpectOrderlyEnd(status);
    }
}

TEST_F(ScriptFaults, EmptyFilesRunAsEmptyChunks) {
    WriteFile("FilesToLoad.lua", "");
    int status = scriptedruns::RunToEnd();
    // Nothing defines Draw, which the loop calls first.
    EXPECT_EQ(BoxesShown(), "Lua error!|attempt to call a nil value|48\n");
    ExpectOrderlyEnd(status);

    WriteFile("empty.lua", "");
    WriteFile("FilesToLoad.lua",
              "LoadFile('empty.lua')\n"
              "function Update() return true end\n"
              "function Draw() end\n");
    status = scriptedruns::RunToEnd();
    EXPECT_EQ(BoxesShown(), "");
    ExpectOrderlyEnd(status);
}

// Without the right to read it, even as root: the child gives its rights up.
TEST_F(ScriptFaults, UnreadableFilesAreReportedWithTheSystemsReason) {
    mkdir("start", 0755);
    WriteFile("start/FilesToLoad.lua", "function Update() return true end function Draw() end\n");
    chmod("start/FilesToLoad.lua", 0);
    mkdir("load", 0755);
    WriteFile("load/FilesToLoad.lua",
              "LoadFile('target') function Update() return true end function Draw() end\n");
    WriteFile("load/target", "x = 1\n");
    chmod("load/target", 0);
    chmod(".", 0755);
    const auto runUnprivileged = []() {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            std::exit(2);
        }
        std::string boxes;
        for (const char* directory : {"start", "../load"}) {
            if (chdir(directory) != 0) {
                std::exit(3);
            }
            scriptedruns::RunToEnd();
            boxes += BoxesShown();
        }
        std::fputs(boxes.c_str(), stderr);
        std::exit(0);
    };
    EXPECT_EXIT(runUnprivileged(), ::testing::ExitedWithCode(0),
                "^Lua error!\\|cannot open FilesToLoad.lua: Permission denied\\|48\n"
                "Lua error!\\|FilesToLoad.lua:1: bad argument #1 to 'LoadFile' "
                "\\(cannot open target: Permission denied\\)\\|48\n$");
}

// The innermost message sits at the end of a deeply wrapped one.
std::string Tail(const std::string& text) {
    return text.size() > 200 ? "..." + text.substr(text.size() - 200) : text;
}

struct Recursion {
    const char* kind;
    const char* script;
    const char* message;  // what the box must hold
};

TEST_F(ScriptFaults, RunawayRecursionEndsInTheLibrarysMessage) {
    WriteFile("again.lua", "LoadFile('again.lua')\n");
    const Recursion cases[] = {
        {"Lua calls", "local function f() return 1 + f() end f()", "FilesToLoad.lua:2: stack overflow"},
        {"metamethods",
         "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) local x = t.x",
         "C stack overflow"},
        {"coroutines", "local function f() coroutine.wrap(f)() end f()", "C stack overflow"},
        {"LoadFile", "LoadFile('again.lua')", "again.lua:1: chunk has too many syntax levels)))"},
        {"tostring", "local t = setmetatable({}, {__tostring = function(t) return tostring(t) end}) print(t)",
         "C stack overflow"},
    };
    for (const Recursion& c : cases) {
        SCOPED_TRACE(c.kind);
        WriteFile("FilesToLoad.lua", std::string("function Draw()\n") + c.script + "\nend\n");
        const int status = scriptedruns::RunToEnd();
        ASSERT_EQ(scripted::Recorded().boxes.size(), 1u);
        EXPECT_EQ(scripted::Recorded().boxes[0].caption, "Lua error!");
        EXPECT_NE(scripted::Recorded().boxes[0].text.find(c.message), std::string::npos)
            << Tail(scripted::Recorded().boxes[0].text);
        ExpectOrderlyEnd(status);
    }
}

}  // namespace
