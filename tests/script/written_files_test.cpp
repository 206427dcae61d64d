// The files a game writes, noted outside its folder for its packages: what
// is noted (written in the folder, through any name; not what is only read,
// nor what lies outside), once, in a record of the user's; and the library
// functions it watches answer as they always have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "pack/paths.h"
#include "platform/api/enter_directory.h"
#include "platform/api/file_tree.h"
#include "script/script_host.h"
#include "script/written_files.h"
#include "tests/support/environment_variable.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_platform.h"

namespace {

bool EnterFolder(const std::string& path) {
    std::string reason;
    return EnterDirectory(path, reason);
}

ScriptOptions Noting(bool noteWrites) {
    ScriptOptions options;
    options.noteWrites = noteWrites;
    return options;
}

// Runs the start file and one Update; the debug lines it wrote.
std::vector<std::string> RunGame(const std::string& script, bool noteWrites) {
    scripted::Reset();
    WriteFile("FilesToLoad.lua", script + "\nfunction Draw() end\n");
    Console console;
    ScriptHost host(console, Noting(noteWrites));
    if (!host.stop) {
        host.CallUpdate(0.02f);
    }
    EXPECT_FALSE(host.failed) << (scripted::Recorded().boxes.empty() ? "" : scripted::Recorded().boxes[0].text);
    return scripted::Recorded().debugWrites;
}

TEST(WrittenFiles, WhatTheGameWroteInItsFolderIsNotedOnce) {
    ScratchDirectory scratch;
    const EnvironmentVariable state("XDG_STATE_HOME", (scratch.Path() + "/state").c_str());
    WriteFile("game/levels.txt", "1\n");
    WriteFile("game/save.dat", "level 1\n");
    WriteFile("game/sub/.keep", "");
    WriteFile("outside.txt", "\n");
    ASSERT_TRUE(EnterFolder("game"));
    RunGame("SCORE = 'scores.txt'\n"
        "local names = { 'sub/../state.txt', 'save.dat' }\n"
        "function Update()\n"
        "  for i = 1, 3 do assert(io.open(SCORE, 'w')):close() end\n"
        "  assert(io.open(names[1], 'a')):close()\n"
        "  assert(io.open(names[2], 'r+')):close()\n"
        "  assert(io.open('levels.txt', 'r')):close()\n"
        "  assert(io.open('levels.txt')):close()\n"
        "  io.output('log' .. '.txt') io.write('x') io.output():close()\n"
        "  assert(io.open('new.tmp', 'w')):close() assert(os.rename('new.tmp', 'renamed.txt'))\n"
        "  assert(io.open('../outside.txt', 'w')):close()\n"
        "  assert(io.open('missing/dir/x', 'w') == nil)\n"
        "end\n",
        true);
    std::string folder;
    ASSERT_TRUE(RealPath(CurrentFolder(), folder));
    EXPECT_EQ(ReadWrittenRecord(folder),
              (std::vector<std::string>{"scores.txt", "state.txt", "save.dat", "log.txt", "new.tmp", "renamed.txt"}));
    // Outside the game's folder, in the user's state folder.
    EXPECT_EQ(ParentPath(WrittenRecordPath(folder)), scratch.Path() + "/state/gridhost/written");
    ASSERT_TRUE(EnterFolder(".."));
}

TEST(WrittenFiles, AGameThatWritesNothingLeavesNoRecord) {
    ScratchDirectory scratch;
    const EnvironmentVariable state("XDG_STATE_HOME", (scratch.Path() + "/state").c_str());
    WriteFile("levels.txt", "1\n");
    RunGame("function Update() assert(io.open('levels.txt')):close() for l in io.lines('levels.txt') do end end", true);
    EXPECT_EQ(KindOf(scratch.Path() + "/state"), EntryKind::Other);
}

// The same calls, errors and results with and without the noting.
TEST(WrittenFiles, TheWatchedFunctionsAnswerAsEver) {
    ScratchDirectory scratch;
    const EnvironmentVariable state("XDG_STATE_HOME", (scratch.Path() + "/state").c_str());
    const std::string script =
        "local function Try(f, ...) local r = { pcall(f, ...) } WriteDebug(tostring(r[1]) .. ' ' .. tostring(r[2]) .. "
        "' ' .. tostring(r[3])) end\n"
        "function Update()\n"
        "  Try(function() return io.open() end)\n"
        "  Try(function() return io.open('x', {}) end)\n"
        "  Try(function() return io.open('/nonexistent/x', 'w') end)\n"
        "  Try(function() return os.rename('a') end)\n"
        "  Try(function() return os.rename('no-such', 'b') end)\n"
        "  Try(function() return io.output({}) end)\n"
        "  Try(function() local f = io.open('f.txt', 'w') f:write('x') return f:close(), io.type(f) end)\n"
        "  Try(function() return io.type(io.output('o.txt')), io.type(io.output()) end)\n"
        "end\n";
    const std::vector<std::string> plain = RunGame(script, false);
    EXPECT_EQ(RunGame(script, true), plain);
    // Each line is its text and its newline.
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_EQ(plain[0], "false FilesToLoad.lua:3: bad argument #1 to 'open' (string expected, got no value) nil");
}

}  // namespace
