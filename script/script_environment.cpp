/*
 * Binds one Console to a Lua state as global functions and constants. InstallScriptEnvironment
 * makes each entry of the function table a closure that carries the Console pointer, and the
 * functions get it back through ConsoleOf. Input queries read the key, button and cursor fields,
 * while drawing changes cells of the back buffer, so both sides meet only in the Console. That
 * object has to outlive every script call, because Lua holds just its bare address.
 */
#include "script/script_environment.h"

#include <lua.hpp>

#include <cstdint>

#include "console/console.h"
#include "platform/api/debug_output.h"
#include "platform/api/grid_size.h"
#include "script/argument_checks.h"
#include "script/code_page_437.h"
#include "script/protected_call.h"

// Every host function may raise a Lua error (a longjmp) at its argument
// checks and in LoadFile, so none of them holds an object that needs
// destroying.

namespace {

// Upvalue 1 belongs to the running C closure, so this works only inside functions pushed with the
// console as their first upvalue.
Console* ConsoleOf(lua_State* L) {
    return static_cast<Console*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Runs the file at once and drops what it returns. Load and run errors both leave their message on
// top of the stack, so one exit serves both.
int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    int status = luaL_loadfile(L, path);  // +1 chunk or message
    if (status == 0) {
        status = ProtectedCall(L, 0, 0, OnError::Message);  // -1, +1 message on failure
    }
    if (status != 0) {
        // Raises an error naming argument 1, with the message as its detail; control does not come
        // back here.
        return luaL_argerror(L, 1, lua_tostring(L, -1));
    }
    return 0;
}

int GetCursorPosition(lua_State* L) {
    const Console* console = ConsoleOf(L);
    // The stored position counts from 0 and scripts count from 1: cursorX 0 gives column 1.
    // Converting before adding keeps the sum out of integer arithmetic.
    lua_pushnumber(L, static_cast<lua_Number>(console->cursorX) + 1);  // +1 column
    lua_pushnumber(L, static_cast<lua_Number>(console->cursorY) + 1);  // +1 row
    return 2;
}

// True only on the change from up to down, so a held key counts once, provided the previous state
// is brought up to date between frames.
int IsEscapePressed(lua_State* L) {
    const Console* console = ConsoleOf(L);
    lua_pushboolean(L, console->escapeDown && !console->prevEscapeDown);
    return 1;
}

int IsEnterPressed(lua_State* L) {
    const Console* console = ConsoleOf(L);
    lua_pushboolean(L, console->enterDown && !console->prevEnterDown);
    return 1;
}

// Reports the held state, so it stays true for as long as the button is down.
int IsRightMousePressed(lua_State* L) {
    lua_pushboolean(L, ConsoleOf(L)->rightDown);
    return 1;
}

int IsLeftMousePressed(lua_State* L) {
    lua_pushboolean(L, ConsoleOf(L)->leftDown);
    return 1;
}

int WriteDebug(lua_State* L) {
    const char* text = luaL_checkstring(L, 1);
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
    return 0;
}

int DrawSquare(lua_State* L) {
    const std::int32_t x = CheckInteger(L, 1);
    const std::int32_t y = CheckInteger(L, 2);
    const char* text = CheckString(L, 3);
    const std::int32_t fg = CheckInteger(L, 4);
    const std::int32_t bg = CheckInteger(L, 5);

    ScreenBuffer* b = ConsoleOf(L)->back;
    // Off the grid the call is ignored: no index outside the cells is formed.
    if (x < 1 || x > b->width || y < 1 || y > b->height) {
        return 0;
    }
    // Cells lie row by row: x 3, y 2 in a buffer 80 wide gives 2 + 1 * 80 = 82.
    const std::int32_t i = (x - 1) + (y - 1) * b->width;
    Cell& cell = b->cells[i];
    // Only the first byte is drawn; for an empty string that is its terminating zero.
    cell.Char.UnicodeChar = CodeUnitOfByte(static_cast<unsigned char>(text[0]));
    // Foreground 14 on background 1 gives 14 + 16 = 30. Unsigned arithmetic makes out-of-range
    // colours wrap, and the cast keeps the low 16 bits.
    cell.Attributes = static_cast<WORD>(static_cast<std::uint32_t>(fg) +
                                        16u * static_cast<std::uint32_t>(bg));
    return 0;
}

int Clear(lua_State* L) {
    ScreenBuffer* b = ConsoleOf(L)->back;
    const std::int32_t count = b->width * b->height;
    for (std::int32_t i = 0; i < count; ++i) {
        b->cells[i].Char.UnicodeChar = L' ';
        b->cells[i].Attributes = 0;
    }
    return 0;
}

// True on release, unlike the key queries: the button was down before and is up now.
int IsLeftMouseClicked(lua_State* L) {
    const Console* console = ConsoleOf(L);
    lua_pushboolean(L, console->prevLeftDown && !console->leftDown);
    return 1;
}

// The null pair ends the installing loop, so it must stay last.
const luaL_Reg kHostFunctions[] = {
    {"LoadFile", LoadFile},
    {"GetCursorPosition", GetCursorPosition},
    {"IsEscapePressed", IsEscapePressed},
    {"IsEnterPressed", IsEnterPressed},
    {"IsRightMousePressed", IsRightMousePressed},
    {"IsLeftMousePressed", IsLeftMousePressed},
    {"WriteDebug", WriteDebug},
    {"DrawSquare", DrawSquare},
    {"Clear", Clear},
    {"IsLeftMouseClicked", IsLeftMouseClicked},
    {nullptr, nullptr},
};

// In colour index order: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity.
const char* const kColorNames[16] = {
    "Black", "DarkBlue", "DarkGreen", "DarkTeal", "DarkRed", "DarkPurple", "Gold", "Gray",
    "Silver", "Blue", "Green", "Teal", "Red", "Purple", "Yellow", "White",
};

}  // namespace

void InstallScriptEnvironment(lua_State* L, Console* console) {
    lua_pushnumber(L, kGridColumns);                     // +1
    lua_setfield(L, LUA_GLOBALSINDEX, "WIDTH");          // -1
    lua_pushnumber(L, kGridRows);                        // +1
    lua_setfield(L, LUA_GLOBALSINDEX, "HEIGHT");         // -1
    for (const luaL_Reg* entry = kHostFunctions; entry->func != nullptr; ++entry) {
        lua_pushlightuserdata(L, console);               // +1 upvalue
        lua_pushcclosure(L, entry->func, 1);             // -1, +1 closure
        lua_setfield(L, LUA_GLOBALSINDEX, entry->name);  // -1
    }
    lua_createtable(L, 0, 16);                           // +1 Colors
    for (int i = 0; i < 16; ++i) {
        lua_pushstring(L, kColorNames[i]);               // +1 key
        // The position in the name array is the colour's value, so reordering the names would
        // change what scripts draw: Black is 0, White 15.
        lua_pushnumber(L, i);                            // +1 value
        lua_settable(L, -3);                             // -2
    }
    lua_setfield(L, LUA_GLOBALSINDEX, "Colors");         // -1
}
