// The Lua configuration as scripts observe it: no 5.0 compatibility, integer
// conversion rounding half to even, numbers printed with %.14g, and module
// paths beside the program.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/api/module_file_name.h"
#include "script/module_paths.h"
#include "tests/support/files.h"

namespace {

class LuaState : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // Runs `chunk` and returns its first result as text, or the error text
    // prefixed by "error: ".
    std::string Run(const char* chunk) {
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string message = std::string("error: ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        const char* text = lua_tostring(L, -1);
        std::string result = text != nullptr ? text : luaL_typename(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
};

struct ChunkCase {
    const char* chunk;
    const char* expected;
};

TEST_F(LuaState, CompatibilityOptionsAreOff) {
    const ChunkCase cases[] = {
        {"return math.mod", "nil"},
        {"return math.fmod(7, 3)", "1"},
        {"return string.gfind('a', 'a')",
         "error: [string \"return string.gfind('a', 'a')\"]:1: "
         "'string.gfind' was renamed to 'string.gmatch'"},
        {"local function f(...) return arg end return f(1, 2)", "nil"},
        {"local function f(...) return select('#', ...) end return f(1, 2)", "2"},
        {"return [==[a[[b]]c]==]", "a[[b]]c"},
        {"return [[x[[y]]", "x[[y"},
        {"return pcall(table.setn, {}, 1) and 'no error' or select(2, pcall(table.setn, {}, 1))",
         "'setn' is obsolete"},
        {"return loadlib", "nil"},
        {"return type(package.loadlib)", "function"},
    };
    for (const ChunkCase& c : cases) {
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    }
}

TEST_F(LuaState, IntegerArgumentsRoundHalfToEven) {
    const ChunkCase cases[] = {
        {"return ('abcdef'):sub(1, 3.5)", "abcd"},
        {"return ('abcdef'):sub(3.5)", "def"},
        {"return ('abcdef'):sub(1, 2.5)", "ab"},
        {"return ('abcdef'):sub(1, 1.6)", "ab"},
        {"return ('abcdef'):sub(1, 1.4)", "a"},
        {"return ('abcdef'):sub(-1.5)", "ef"},
        {"return string.rep('x', 0.5)", ""},
        {"return string.rep('x', 1.5)", "xx"},
        // The integer options of string.format truncate instead.
        {"return string.format('%d', 3.9)", "3"},
        {"return string.format('%d', -3.9)", "-3"},
        {"return string.format('%c', 65.9)", "A"},
    };
    for (const ChunkCase& c : cases) {
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    }
}

TEST_F(LuaState, ToIntegerGivesMostNegativeOutsideTheRange) {
    const struct {
        lua_Number value;
        lua_Integer expected;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-1.5, -2},
        {-2.5, -2},
        {0.5, 0},
        {1.6, 2},
        {2147483647.0, INT_MAX},
        {-2147483648.0, INT_MIN},
        {2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MIN},
        {-HUGE_VAL, INT_MIN},
        {std::nan(""), INT_MIN},
    };
    for (const auto& c : cases) {
        lua_pushnumber(L, c.value);
        EXPECT_EQ(lua_tointeger(L, -1), c.expected) << c.value;
        lua_pop(L, 1);
    }
}

TEST_F(LuaState, NumbersPrintWithFourteenDigits) {
    EXPECT_EQ(Run("return tostring(1/3)"), "0.33333333333333");
    EXPECT_EQ(Run("return tostring(2^53)"), "9.007199254741e+15");
    EXPECT_EQ(Run("return 1e15 .. ''"), "1e+15");
    EXPECT_EQ(Run("return 0x10 + '0x10'"), "32");
}

TEST_F(LuaState, ModulePathsSitBesideTheProgram) {
    // As main tells it, for the systems that find the program from argv[0].
    NoteProgramArgument(GRIDHOST_TEST_PROGRAM);
    char exe[PATH_MAX];
    ASSERT_NE(realpath(GRIDHOST_TEST_PROGRAM, exe), nullptr);
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));

    SetModulePathsBesideExecutable(L);
    const char* expectedPath[] = {"./?.lua", "/lua/?.lua", "/lua/?/init.lua", "/?.lua",
                                  "/?/init.lua"};
    const std::string path = Run("return package.path");
    const std::string cpath = Run("return package.cpath");
    if (getenv("LUA_PATH") == nullptr) {
        std::string expected = expectedPath[0];
        for (int i = 1; i < 5; ++i) {
            expected += ";" + dir + expectedPath[i];
        }
        EXPECT_EQ(path, expected);
    }
    if (getenv("LUA_CPATH") == nullptr) {
        EXPECT_EQ(cpath, "./?.so;" + dir + "/?.so;" + dir + "/loadall.so");
    }
    EXPECT_EQ(path.find('!'), std::string::npos);
    EXPECT_EQ(cpath.find('!'), std::string::npos);
}

// The build's two patches of the library. The string suite (also run on
// Windows and in the browser) checks the pattern functions broadly and
// the bound on the matcher's recursion; it ends with an error that says
// how it went.
TEST_F(LuaState, TheStringLibraryKeepsItsBehaviourWithTheMatchersBound) {
    const char* source = std::getenv("GRIDHOST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string suite = std::string(source) + "/tests/script/string_library.lua";
    ASSERT_EQ(luaL_loadfile(L, suite.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "string library: all 102 checks passed");
}

TEST_F(LuaState, AFileMayStartWithAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    const ChunkCase cases[] = {
        {"return 'read'", "read"},
        {"#!/usr/bin/env lua\nreturn 'after the first line'", "after the first line"},
        {"\nreturn debug.getinfo(1, 'l').currentline", "2"},  // lines count as before
        {"", "nil"},
    };
    for (const ChunkCase& c : cases) {
        WriteFile("bom.lua", bom + c.chunk);
        EXPECT_EQ(Run("return dofile('bom.lua')"), c.expected) << c.chunk;
        WriteFile("plain.lua", c.chunk);
        EXPECT_EQ(Run("return dofile('plain.lua')"), c.expected) << c.chunk;
    }
    // A precompiled chunk after the mark loads too.
    ASSERT_EQ(Run("local f = io.open('dumped.lua', 'wb') "
                  "f:write('\\239\\187\\191', string.dump(function() return 'dumped' end)) f:close() "
                  "return 'written'"), "written");
    EXPECT_EQ(Run("return dofile('dumped.lua')"), "dumped");
    // Only the whole mark is skipped: part of one is read as before.
    WriteFile("part.lua", "\xEF\xBB return 1");
    EXPECT_EQ(Run("return select(2, loadfile('part.lua'))"), "part.lua:1: unexpected symbol near '\xEF'");
}

}  // namespace
