// The globals that InstallScriptEnvironment defines and how the host
// functions are bound to the Console.
#include <string>

#include "script/script_environment.h"
#include "tests/environment/environment_fixture.h"

namespace {

using Globals = ScriptEnvironment;

TEST_F(Globals, GridSize) {
    EXPECT_EQ(Results("return WIDTH, HEIGHT, WIDTH * HEIGHT, type(WIDTH)"), "80,25,2000,number");
}

TEST_F(Globals, ColorsHoldsExactlyTheSixteenNamesAndNoArrayPart) {
    EXPECT_EQ(Results("local n = 0 for k, v in pairs(Colors) do n = n + 1 end "
                      "return n, #Colors, Colors[0], Colors[1]"),
              "16,0,nil,nil");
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

TEST_F(Globals, EachHostFunctionIsANativeClosureOverTheOneConsole) {
    for (const char* name : kHostFunctions) {
        SCOPED_TRACE(name);
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        ASSERT_TRUE(lua_iscfunction(L, -1));
        const char* upvalueName = lua_getupvalue(L, -1, 1);
        ASSERT_NE(upvalueName, nullptr);
        EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
        EXPECT_EQ(lua_touserdata(L, -1), console.get());
        lua_pop(L, 1);
        EXPECT_EQ(lua_getupvalue(L, -1, 2), nullptr);
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Globals, InstallLeavesTheStackAsItFoundIt) {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushstring(state, "below");
    lua_pushnumber(state, 42);
    InstallScriptEnvironment(state, console.get());
    EXPECT_EQ(lua_gettop(state), 2);
    EXPECT_STREQ(lua_tostring(state, 1), "below");
    EXPECT_EQ(lua_tonumber(state, 2), 42);
    lua_getfield(state, LUA_GLOBALSINDEX, "Colors");
    EXPECT_TRUE(lua_istable(state, -1));
    lua_close(state);
}

}  // namespace
