// The argument checks of the host functions: luaL_checkinteger and
// luaL_checklstring opened up, the same reads and the same tests, with the
// library's function called only to raise its message. Each raises a Lua
// error (a longjmp), so no caller holds an object that needs destroying.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

// Opened up, they save a call per argument of DrawSquare, the call that
// scripts make 2000 times a frame. The Lua build converts a number to an integer by
// rounding half to even, as the script environment promises (a truncating
// build would paint 3.5 in column 3, not 4).
inline std::int32_t CheckInteger(lua_State* L, int narg) {
    const lua_Integer value = lua_tointeger(L, narg);
    if (value == 0 && !lua_isnumber(L, narg)) {
        luaL_checkinteger(L, narg);  // raises
    }
    // Already in the 32-bit range, where the build puts every conversion.
    return static_cast<std::int32_t>(value);
}

inline const char* CheckString(lua_State* L, int narg, std::size_t* length = nullptr) {
    const char* text = lua_tolstring(L, narg, length);
    if (text == nullptr) {
        luaL_checklstring(L, narg, nullptr);  // raises
    }
    return text;
}
