/*
 * Gives each test a fresh Lua state bound to a new Console and turns what a chunk does into text
 * that can be compared. SetUp has to succeed before the other methods are used. Both runners note
 * the stack height on entry and restore it on every return, so calls can be chained freely, while
 * globals set by one chunk stay for the next.
 */
#include "tests/script/environment_fixture.h"

#include "script/script_environment.h"
#include "tests/support/scripted_platform.h"

void ScriptEnvironment::SetUp() {
    scratch = std::make_unique<ScratchDirectory>();
    scripted::Reset();
    console = std::make_unique<Console>();
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    InstallScriptEnvironment(L, console.get());
}

void ScriptEnvironment::TearDown() {
    // TearDown also runs when SetUp failed on the null state. The state is closed before the
    // Console goes, because the installed functions were given a pointer to it.
    if (L != nullptr) {
        lua_close(L);
    }
    console.reset();
    scratch.reset();
}

std::string ScriptEnvironment::Run(const std::string& chunk) {
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "@cases.lua") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        std::string message = text != nullptr ? text : "(error value not a string)";
        lua_settop(L, base);
        return message;
    }
    lua_settop(L, base);
    return "";
}

std::string ScriptEnvironment::Results(const std::string& chunk) {
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "@cases.lua") != 0 ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        std::string message = std::string("error: ") + lua_tostring(L, -1);
        lua_settop(L, base);
        return message;
    }
    std::string joined;
    for (int i = base + 1; i <= lua_gettop(L); ++i) {
        if (i > base + 1) {
            joined += ",";
        }
        // Booleans and nil are handled first because lua_tostring returns null for them.
        if (lua_isboolean(L, i)) {
            joined += lua_toboolean(L, i) ? "true" : "false";
        } else if (lua_isnil(L, i)) {
            joined += "nil";
        } else {
            const char* text = lua_tostring(L, i);
            joined += text != nullptr ? text : luaL_typename(L, i);
        }
    }
    lua_settop(L, base);
    return joined;
}

std::vector<Cell> ScriptEnvironment::BackCells() const {
    const ScreenBuffer& back = *console->back;
    return std::vector<Cell>(back.cells, back.cells + back.width * back.height);
}
