// What --trace (and --watch) add to the error boxes: the traceback below the
// message and hints below that, the same text to the debug output; without
// them the boxes and Colors are as ever. Also the files noted for a watch.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "script/loaded_files.h"
#include "script/script_host.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

// Runs short Lua scripts through a ScriptHost on the scripted platform and compares the error box
// it shows with the exact text expected. BoxOf writes the script as the start file, builds a host,
// whose constructor runs that file, and goes on to Draw and Update only while the host has not
// stopped. The boxes and debug writes land in the one recorder behind scripted::Recorded(), so it
// has to be reset before each run. Paths are relative, so a test creates its ScratchDirectory
// before it writes a file. The LoadedFiles tests also build hosts directly, to read the noted
// paths while the Lua state is alive.
constexpr float kStep = 0.02f;

ScriptOptions Tracing() {
    ScriptOptions options;
    // The other options keep their defaults; a test that also wants loads noted sets noteLoads
    // itself.
    options.trace = true;
    return options;
}

// The text of the only box shown.
std::string OnlyBox() {
    const std::vector<scripted::MessageBoxShown>& boxes = scripted::Recorded().boxes;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string. The test therefore goes on, and the next line must cope with
    // an empty list.
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? "" : boxes[0].text;
}

// Runs the start file, one Draw and one Update; returns the only box's text.
std::string BoxOf(const std::string& script, const ScriptOptions& options) {
    // Drops the boxes of an earlier run. Tests call BoxOf in a loop, and without this the second
    // case would already find two boxes.
    scripted::Reset();
    // Must come before the host is built, since its constructor reads the file.
    WriteFile("FilesToLoad.lua", script);
    // Declared before the host, so that the host, which is given the console, is destroyed first.
    Console console;
    ScriptHost host(console, options);
    // An error in the start file has already stopped the host here. Each later step is skipped
    // after a stop, so one failing script yields one box.
    if (!host.stop) {
        host.CallDraw();
    }
    if (!host.stop) {
        host.CallUpdate(kStep);
    }
    // BoxOf is only for scripts that end in an error; one that runs through both calls fails here.
    EXPECT_TRUE(host.failed);
    return OnlyBox();
}

const char kNested[] =
    "local function inner(t) local x = t.x return x end\n"
    "local function outer() local x = inner(nil) return x end\n"
    "function Draw() end\n"
    "function Update() outer() end\n";

TEST(ErrorTrace, TheBoxShowsTheTracebackBelowTheMessageAndSoDoesTheDebugOutput) {
    ScratchDirectory scratch;
    const std::string text = BoxOf(kNested, Tracing());
    EXPECT_EQ(text,
              "FilesToLoad.lua:1: attempt to index local 't' (a nil value)\n"
              "stack traceback:\n"
              "\tFilesToLoad.lua:1: in function 'inner'\n"
              "\tFilesToLoad.lua:2: in function 'outer'\n"
              "\tFilesToLoad.lua:4: in function <FilesToLoad.lua:4>");
    const std::vector<std::string>& debug = scripted::Recorded().debugWrites;
    // ASSERT, because the lines below index both entries. The text and its line end arrive as two
    // separate writes.
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], text);
    EXPECT_EQ(debug[1], "\n");
}

TEST(ErrorTrace, WithoutTheOptionBoxesAndColorsAreAsEver) {
    ScratchDirectory scratch;
    EXPECT_EQ(BoxOf(kNested, ScriptOptions()), "FilesToLoad.lua:1: attempt to index local 't' (a nil value)");
    // Has to be checked before the next BoxOf, which resets the recorder.
    EXPECT_TRUE(scripted::Recorded().debugWrites.empty());
    // Draw is missing and is called first, so this is its error; with tracing on, the same script
    // gets a hint as well.
    EXPECT_EQ(BoxOf("function Update() end\n", ScriptOptions()), "attempt to call a nil value");
    EXPECT_EQ(BoxOf("function Draw() DrawSquare(1, 1, 'x', Colors.Whit, 0) end\n", ScriptOptions()),
              "FilesToLoad.lua:1: bad argument #4 to 'DrawSquare' (number expected, got nil)");
    // A table has no text, so the box is empty. OnlyBox also gives "" when no box was shown, but
    // then its count check fails.
    EXPECT_EQ(BoxOf("error({})\n", ScriptOptions()), "");

    scripted::Reset();
    // The script itself looks for a metatable on Colors while the start file runs, and leaves the
    // answer in a global for the test to read.
    WriteFile("FilesToLoad.lua", "plain = getmetatable(Colors) == nil\n");
    Console console;
    ScriptHost host(console);
    lua_getfield(host.state, LUA_GLOBALSINDEX, "plain");
    EXPECT_TRUE(lua_toboolean(host.state, -1));
    lua_pop(host.state, 1);
}

TEST(ErrorTrace, EveryKindOfErrorGetsItsTraceback) {
    struct Case {
        const char* name;
        const char* script;
        const char* text;
    };
    // Errors raised inside a C function show a [C] frame first, then the Lua line that called it.
    // Level 0 in error(42, 0) adds no position, so the value stays a number and the box begins
    // with plain "42".
    const Case cases[] = {
        {"in the start file, through LoadFile",
         "LoadFile('missing.lua')\n",
         "FilesToLoad.lua:1: bad argument #1 to 'LoadFile' (cannot open missing.lua: No such file or directory)\n"
         "stack traceback:\n"
         "\t[C]: in function 'LoadFile'\n"
         "\tFilesToLoad.lua:1: in main chunk"},
        {"raised with error()",
         "function Draw() error('boom') end\n",
         "FilesToLoad.lua:1: boom\n"
         "stack traceback:\n"
         "\t[C]: in function 'error'\n"
         "\tFilesToLoad.lua:1: in function <FilesToLoad.lua:1>"},
        {"a value that is no message",
         "function Draw() error({}) end\n",
         "(the error value is a table)\n"
         "stack traceback:\n"
         "\t[C]: in function 'error'\n"
         "\tFilesToLoad.lua:1: in function <FilesToLoad.lua:1>"},
        {"a number",
         "function Draw() error(42, 0) end\n",
         "42\n"
         "stack traceback:\n"
         "\t[C]: in function 'error'\n"
         "\tFilesToLoad.lua:1: in function <FilesToLoad.lua:1>"},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoxOf(c.script, Tracing()), c.text);
    }
}

TEST(ErrorTrace, AMissingFunctionHasNoCallsToShowSoNoTracebackHeading) {
    ScratchDirectory scratch;
    // The host calls the nil value itself, with no Lua function running, so there are no frames to
    // list and the hint follows the message after one blank line.
    EXPECT_EQ(BoxOf("function Update() end\n", Tracing()),
              "attempt to call a nil value\n\nHint: there is no function Draw. FilesToLoad.lua, or a file it "
              "loads, must define it: function Draw() ... end");
}

TEST(ErrorTrace, HintsNameTheMissingFunctionAndTheMissingColour) {
    struct Case {
        const char* name;
        const char* script;
        const char* ending;  // what the text ends with; empty for no hint
    };
    // In the DrawSquare case Colors.White is found and only Colors.Blu is missed, so the hint must
    // name the latter. Most cases check only the ending, which leaves the message and frames above
    // it free.
    const Case cases[] = {
        {"no Draw", "function Update() end\n",
         "\n\nHint: there is no function Draw. FilesToLoad.lua, or a file it loads, must "
         "define it: function Draw() ... end"},
        {"no Update", "function Draw() end\n",
         "\n\nHint: there is no function Update. FilesToLoad.lua, or a file it loads, must "
         "define it: function Update(dt) ... end"},
        {"a colour that is none",
         "function Draw() DrawSquare(1, 1, 'x', Colors.White, Colors.Blu) end\n",
         "(number expected, got nil)\n"
         "stack traceback:\n"
         "\t[C]: in function 'DrawSquare'\n"
         "\tFilesToLoad.lua:1: in function <FilesToLoad.lua:1>\n"
         "\nHint: Colors.Blu does not exist, so it is nil. The colours are Black, DarkBlue, "
         "DarkGreen, DarkTeal, DarkRed, DarkPurple, Gold, Gray, Silver, Blue, Green, Teal, Red, "
         "Purple, Yellow, White."},
        {"the colour in arithmetic",
         "function Draw() local c = Colors.Bright + 8 end\n",
         "\n\nHint: Colors.Bright does not exist, so it is nil. The colours are Black, DarkBlue, "
         "DarkGreen, DarkTeal, DarkRed, DarkPurple, Gold, Gray, Silver, Blue, Green, Teal, Red, "
         "Purple, Yellow, White."},
        // A miss the script meant (a default taken) says nothing about an
        // error that has no nil in it.
        {"an unrelated error",
         "function Draw() local c = Colors.Custom or 3 error('no ' .. c) end\n", ""},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = BoxOf(c.script, Tracing());
        const std::string ending = c.ending;
        // Every text ends with an empty string, so a case without a hint is checked by searching
        // for the word instead.
        if (ending.empty()) {
            EXPECT_EQ(text.find("Hint:"), std::string::npos) << text;
        } else {
            // Guards the subtraction below: with a text shorter than the ending it would wrap
            // around, and substr would throw.
            ASSERT_GE(text.size(), ending.size()) << text;
            EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
        }
    }
}

TEST(ErrorTrace, AStackOverflowKeepsItsMessageWithTheTracebackBelow) {
    ScratchDirectory scratch;
    // The addition keeps f() from being a tail call. With "return f()" the stack would not grow
    // and the script would never end.
    const std::string text =
        BoxOf("local function f() return 1 + f() end\nfunction Draw() f() end\n", Tracing());
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("FilesToLoad.lua:1: stack overflow\nstack traceback:\n"
                         "\tFilesToLoad.lua:1: in function 'f'\n", 0), 0u) << text;
    // The middle of a deep stack is left out.
    EXPECT_NE(text.find("\n\t...\n"), std::string::npos);
}

// Running out of memory with everything kept alive: the hints (here also
// the name of a missing Update, or a colour missed before) find no room,
// and the box still comes with what did, as without the option, never a
// panic.
TEST(ErrorTrace, RunningOutOfMemoryIsStillALuaError) {
    ScratchDirectory scratch;
    // Set before the hosts are built and kept for all cases; the last argument replaces a value
    // already in the environment.
    setenv("GRIDHOST_MEMORY_LIMIT", "8", 1);
    // Each new table holds the one before it and the global holds the newest, so the collector can
    // free none of them. In the last case pcall catches the memory error while the list stays
    // alive. The start file and Draw then succeed, and the missing Update fails with memory still
    // full.
    const struct {
        const char* name;
        const char* script;
        const char* text;  // how the box's text begins
    } cases[] = {
        {"in Draw", "function Draw() while true do list = {list} end end\n", "not enough memory"},
        {"a colour missed first", "local c = Colors.Whit\nfunction Draw() while true do list = {list} end end\n",
         "not enough memory"},
        {"in the start file", "while true do list = {list} end\n", "not enough memory"},
        {"no Update, and no room left",
         "function Draw() end\nlocal ok = pcall(function() while true do list = {list} end end)\n",
         "attempt to call a nil value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptOptions options = Tracing();
        options.noteLoads = true;
        const std::string text = BoxOf(c.script, options);
        // Only the beginning is compared, since how much of the traceback or hint still fits
        // depends on the memory left.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        EXPECT_EQ(scripted::Recorded().boxes.at(0).caption, "Lua error!");
    }
    // Later tests in the same process must run without the limit.
    unsetenv("GRIDHOST_MEMORY_LIMIT");
}

TEST(LoadedFiles, EveryWayOfLoadingNotesItsPathOnceAndErrorsReadAsBefore) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("a.lua", "a = 1\n");
    WriteFile("lib/b.lua", "return 2\n");
    WriteFile("c.lua", "c = 3\n");
    WriteFile("lib/d.lua", "return 4\n");
    // a.lua is loaded twice and d required twice, to show that a path is noted once. none.lua does
    // not exist, and loadfile returns its error instead of raising it, so the start file goes on.
    WriteFile("FilesToLoad.lua",
              "LoadFile('a.lua')\n"
              "LoadFile('a.lua')\n"
              "b = dofile('lib/b.lua')\n"
              "local chunk = loadfile('c.lua') chunk()\n"
              "local _, message = loadfile('none.lua')\n"
              "package.path = './lib/?.lua'\n"
              "d = require('d') require('d')\n"
              "function Draw() LoadFile('missing.lua') end\n");
    Console console;
    ScriptOptions options = Tracing();
    options.noteLoads = true;
    ScriptHost host(console, options);
    // OnlyBox is evaluated only if this fails; otherwise its own check for exactly one box would
    // fail, as none has been shown yet.
    ASSERT_FALSE(host.stop) << OnlyBox();
    // The paths stand in the order of their first load, as the loader opened them: require gives
    // "./lib/d.lua", from package.path. The file that could not be opened is among them, the start
    // file is not.
    EXPECT_EQ(LoadedFiles(host.state),
              (std::vector<std::string>{"a.lua", "lib/b.lua", "c.lua", "none.lua", "./lib/d.lua"}));
    // The second argument skips that many entries: 2 leaves out a.lua and lib/b.lua.
    EXPECT_EQ(LoadedFiles(host.state, 2), (std::vector<std::string>{"c.lua", "none.lua", "./lib/d.lua"}));
    host.CallDraw();
    // The function's own name and frame: no wrapper shows.
    EXPECT_EQ(OnlyBox(),
              "FilesToLoad.lua:8: bad argument #1 to 'LoadFile' (cannot open missing.lua: No such file or directory)\n"
              "stack traceback:\n"
              "\t[C]: in function 'LoadFile'\n"
              "\tFilesToLoad.lua:8: in function <FilesToLoad.lua:8>");
    EXPECT_EQ(LoadedFiles(host.state).back(), "missing.lua");
    lua_getfield(host.state, LUA_GLOBALSINDEX, "d");
    // The value returned by lib/d.lua still reaches the script through require while loads are
    // noted.
    EXPECT_EQ(lua_tonumber(host.state, -1), 4);
    lua_pop(host.state, 1);
}

// A save that leaves a FIFO (or a device) where a script was would hold
// the program in its opening for good: each way of loading refuses it as
// a file it cannot open. Opening one would wait: the alarm ends the test
// instead.
TEST(LoadedFiles, WhatIsNoRegularFileIsRefusedByEveryWayOfLoading) {
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo("pipe.lua", 0600), 0);
    WriteFile("lib/ok.lua", "return 'ok'\n");
    // loadfile returns nil and a message, so those scripts raise the message themselves, with
    // level 0 to keep a position from being put before it. The last case uses error in the same
    // way to bring the value of the module into the box.
    const struct {
        const char* how;
        const char* script;
        const char* text;
    } cases[] = {
        {"LoadFile", "LoadFile('pipe.lua')\n",
         "FilesToLoad.lua:1: bad argument #1 to 'LoadFile' (cannot open pipe.lua: not a regular file)"},
        {"dofile", "dofile('pipe.lua')\n", "cannot open pipe.lua: not a regular file"},
        {"loadfile", "local chunk, message = loadfile('pipe.lua') error(message, 0)\n",
         "cannot open pipe.lua: not a regular file"},
        {"loadfile of a device", "local chunk, message = loadfile('/dev/zero') error(message, 0)\n",
         "cannot open /dev/zero: not a regular file"},
        {"require", "require('pipe')\n",
         "error loading module 'pipe' from file './pipe.lua':\n\tnot a regular file"},
        // Found before the FIFO, in package.path's order: no error.
        {"require of one found first",
         "package.path = './lib/?.lua;./?.lua' error(require('ok'), 0)\n", "ok"},
    };
    // By default the signal ends the whole process, so a blocked open cannot hang the test run.
    alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScriptOptions options;
        options.noteLoads = true;
        EXPECT_EQ(BoxOf(c.script, options), c.text);
    }
    // The start file itself.
    ASSERT_EQ(std::remove("FilesToLoad.lua"), 0);
    // mkfifo fails if the name exists, so the regular file left by the last case had to be removed
    // first.
    ASSERT_EQ(mkfifo("FilesToLoad.lua", 0600), 0);
    // This part does not go through BoxOf, so it clears the recorder itself.
    scripted::Reset();
    {
        Console console;
        ScriptOptions options;
        options.noteLoads = true;
        ScriptHost host(console, options);
        EXPECT_TRUE(host.failed);
        EXPECT_EQ(OnlyBox(), "cannot open FilesToLoad.lua: not a regular file");
    }
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
}

}  // namespace
