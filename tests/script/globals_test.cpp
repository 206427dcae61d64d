// The globals that InstallScriptEnvironment defines and how the host
// functions are bound to the Console.
#include <string>
#include <vector>

#include "script/script_environment.h"
#include "tests/script/environment_fixture.h"

namespace {

using Globals = ScriptEnvironment;

TEST_F(Globals, GridSize) {
    // Results turns numbers into text, so a string "80" would look the same as the number. Asking
    // for the type tells them apart.
    EXPECT_EQ(Results("return WIDTH, HEIGHT, WIDTH * HEIGHT, type(WIDTH)"), "80,25,2000,number");
}

TEST_F(Globals, ColorsHoldsExactlyTheSixteenNamesAndNoArrayPart) {
    // The count of 16 here and the sixteen lookups below together prove that there is no further
    // name. The numbers 0 and 1 are not keys, so a colour can be reached by name only.
    EXPECT_EQ(Results("local n = 0 for k, v in pairs(Colors) do n = n + 1 end "
                      "return n, #Colors, Colors[0], Colors[1]"),
              "16,0,nil,nil");
    // The position in this list is the value expected for the name: Gray stands at 7 and Silver at
    // 8.
    const char* const names[16] = {
        "Black", "DarkBlue", "DarkGreen", "DarkTeal", "DarkRed", "DarkPurple", "Gold", "Gray",
        "Silver", "Blue", "Green", "Teal", "Red", "Purple", "Yellow", "White",
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Results(std::string("return Colors.") + names[i]), std::to_string(i)) << names[i];
    }
    EXPECT_EQ(Results("return Colors.Gray, Colors.Silver, Colors.Grey, Colors.black"),
              "7,8,nil,nil");
}

const char* const kHostFunctions[] = {
    "LoadFile",           "GetCursorPosition", "IsEscapePressed", "IsEnterPressed",
    "IsRightMousePressed", "IsLeftMousePressed", "WriteDebug",      "DrawSquare",
    "Clear",              "IsLeftMouseClicked",
};

// A script may keep a host function under another name, drop the global,
// or call it from a coroutine: it still reads and paints the one Console.
TEST_F(Globals, HostFunctionsActOnTheConsoleUnderAnyNameAndInCoroutines) {
    // This check has to come before the chunks below, which set some of the globals to nil for the
    // rest of the test.
    for (const char* name : kHostFunctions) {
        EXPECT_EQ(Results(std::string("return type(") + name + ")"), "function") << name;
    }
    EXPECT_EQ(Run("local paint, clear = DrawSquare, Clear\n"
                  "DrawSquare, Clear = nil, nil\n"
                  "clear()\n"
                  "paint(1, 1, 'A', 15, 1)\n"
                  "local co = coroutine.create(function() paint(2, 1, 'B', 7, 0) end)\n"
                  "assert(coroutine.resume(co))\n"),
              "");
    const std::vector<Cell> cells = BackCells();
    EXPECT_EQ(cells[0].Char.UnicodeChar, 'A');
    EXPECT_EQ(cells[0].Attributes, 31);
    EXPECT_EQ(cells[1].Char.UnicodeChar, 'B');
    EXPECT_EQ(cells[1].Attributes, 7);

    // The fields are set directly, without a poll. The cursor is counted from 0 in the Console and
    // from 1 in scripts, so 4 and 2 are read as 5 and 3.
    console->leftDown = true;
    console->escapeDown = true;
    console->cursorX = 4;
    console->cursorY = 2;
    // A coroutine runs on a lua_State of its own, so the functions must find the Console without
    // relying on the main one. cursor() stands last because Lua cuts a call to one result anywhere
    // else in a return list, and its second coordinate would be lost.
    EXPECT_EQ(Results("local left, escape, cursor = IsLeftMousePressed, IsEscapePressed, GetCursorPosition\n"
                      "IsLeftMousePressed, IsEscapePressed, GetCursorPosition = nil, nil, nil\n"
                      "local co = coroutine.wrap(function() return left(), escape(), cursor() end)\n"
                      "return co()"),
              "true,true,5,3");
}

TEST_F(Globals, InstallLeavesTheStackAsItFoundIt) {
    // A separate state is used because the fixture has already installed the environment in its
    // own. The two values pushed first would show a pop too many as well as a leftover push.
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushstring(state, "below");
    lua_pushnumber(state, 42);
    InstallScriptEnvironment(state, console.get());
    EXPECT_EQ(lua_gettop(state), 2);
    EXPECT_STREQ(lua_tostring(state, 1), "below");
    EXPECT_EQ(lua_tonumber(state, 2), 42);
    // Finding the table proves that the call did install something and did not keep the stack
    // level by doing nothing.
    lua_getfield(state, LUA_GLOBALSINDEX, "Colors");
    EXPECT_TRUE(lua_istable(state, -1));
    lua_close(state);
}

}  // namespace
