#include "script/error_trace.h"

#include <lua.hpp>

#include <cstring>

#include "script/protected_call.h"

// Nothing here holds an object with a destructor: every Lua call may raise.

namespace {

const char kTracebackKey[] = "gridhost.traceback";
const char kHandlerKey[] = "gridhost.messageHandler";
const char kHintsKey[] = "gridhost.hints";
const char kMissedColorKey[] = "gridhost.missedColor";

const char kColorList[] =
    "Black, DarkBlue, DarkGreen, DarkTeal, DarkRed, DarkPurple, Gold, Gray, "
    "Silver, Blue, Green, Teal, Red, Purple, Yellow, White";

// Colors.__index: the name is kept for a hint, the value stays nil.
int NoteMissedColor(lua_State* L) {
    if (lua_type(L, 2) == LUA_TSTRING) {
        lua_pushvalue(L, 2);                                 // +1 name
        lua_setfield(L, LUA_REGISTRYINDEX, kMissedColorKey);  // -1
    }
    lua_pushnil(L);
    return 1;
}

// As lua.c does it: the message, then the stack from the function that
// raised the error on (level 2 skips this handler).
int AddTraceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        // error() with a table, nil...: the box would be empty.
        lua_pushfstring(L, "(the error value is a %s)", luaL_typename(L, 1));  // +1
        lua_replace(L, 1);                                                     // -1
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);  // +1 traceback
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);  // -1
        return 1;
    }
    lua_pushvalue(L, 1);      // +1 message
    lua_pushinteger(L, 2);    // +1 level
    lua_call(L, 2, 1);        // -3, +1 message and traceback
    // No call of the script's was running (the host called a missing
    // Update or Draw): a heading over nothing says only that.
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const char heading[] = "\nstack traceback:";
    const std::size_t headingLength = sizeof heading - 1;
    if (text != nullptr && length >= headingLength &&
        std::strcmp(text + length - headingLength, heading) == 0) {
        lua_pushlstring(L, text, length - headingLength);  // +1
        lua_replace(L, -2);                                // -1
    }
    return 1;
}

// The message (1) with the hints that fit it: `missing` (2, a light
// userdata) names the global function that was nil when called, or is null.
int WithHints(lua_State* L) {
    const char* missing = static_cast<const char*>(lua_touserdata(L, 2));
    lua_settop(L, 1);
    int parts = 1;
    if (missing != nullptr) {
        lua_pushfstring(L,
                        "\n\nHint: there is no function %s. FilesToLoad.lua, or a file it "
                        "loads, must define it: function %s(%s) ... end",
                        missing, missing, std::strcmp(missing, "Update") == 0 ? "dt" : "");
        ++parts;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kMissedColorKey);  // +1 name or nil
    const char* color = lua_tostring(L, -1);
    const char* text = lua_tostring(L, 1);
    if (color != nullptr &&
        (std::strstr(text, "got nil") != nullptr || std::strstr(text, "(a nil value)") != nullptr)) {
        lua_pushfstring(L, "\n\nHint: Colors.%s does not exist, so it is nil. The colours are %s.",
                        color, kColorList);  // +1
        lua_remove(L, -2);                   // -1 name
        ++parts;
    } else {
        lua_pop(L, 1);  // -1 name
    }
    lua_concat(L, parts);
    return 1;
}

}  // namespace

void InstallErrorTrace(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");          // +1
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");                // +1
        lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);  // -1
    }
    lua_pop(L, 1);                                       // -1
    // Made once: pushing it for every call then allocates nothing.
    lua_pushcfunction(L, AddTraceback);                  // +1
    lua_setfield(L, LUA_REGISTRYINDEX, kHandlerKey);     // -1
    lua_pushcfunction(L, WithHints);                     // +1
    lua_setfield(L, LUA_REGISTRYINDEX, kHintsKey);       // -1

    lua_getfield(L, LUA_GLOBALSINDEX, "Colors");         // +1
    if (lua_istable(L, -1)) {
        lua_createtable(L, 0, 1);                        // +1 metatable
        lua_pushcfunction(L, NoteMissedColor);           // +1
        lua_setfield(L, -2, "__index");                  // -1
        lua_setmetatable(L, -2);                         // -1
    }
    lua_pop(L, 1);                                       // -1
}

void PushMessageHandler(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHandlerKey);
}

void AddHints(lua_State* L, const char* missing) {
    if (!lua_isstring(L, -1)) {
        return;
    }
    // Found, not made: the key is the registry's already, and the other
    // values take no memory. What needs some runs protected, so that a
    // script that ran out of memory still gets its box.
    lua_getfield(L, LUA_REGISTRYINDEX, kHintsKey);                 // +1 WithHints
    lua_pushvalue(L, -2);                                          // +1 message
    lua_pushlightuserdata(L, const_cast<char*>(missing));          // +1
    if (ProtectedCall(L, 2, 1, OnError::Message) == 0) {            // -3, +1 result or error
        lua_replace(L, -2);                                        // -1 the message, now with hints
    } else {
        lua_pop(L, 1);  // -1: no room for hints; the message as it was
    }
}
