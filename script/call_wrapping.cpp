#include "script/call_wrapping.h"

namespace {

// The running C closure's upvalues: past the last, the index is none.
int UpvalueCount(lua_State* L) {
    int count = 0;
    while (lua_type(L, lua_upvalueindex(count + 1)) != LUA_TNONE) {
        ++count;
    }
    return count;
}

}  // namespace

void WrapCall(lua_State* L, lua_CFunction wrapper, int extras) {
    const int original = lua_gettop(L) - extras;
    int upvalues = 0;
    while (lua_getupvalue(L, original, upvalues + 1) != nullptr) {  // +1 each
        ++upvalues;
    }
    lua_pushvalue(L, original);  // +1
    for (int i = 1; i <= extras; ++i) {
        lua_pushvalue(L, original + i);  // +1 each
    }
    lua_pushcclosure(L, wrapper, upvalues + 1 + extras);  // -(all), +1
    lua_getfenv(L, original);                              // +1 the original's environment
    lua_setfenv(L, -2);                                    // -1
    lua_replace(L, original);                              // -1
    lua_pop(L, extras);                                    // -extras
}

int ExtraIndex(lua_State* L, int which, int extras) {
    return lua_upvalueindex(UpvalueCount(L) - extras + which);
}

int CallOriginal(lua_State* L, int extras) {
    return lua_tocfunction(L, lua_upvalueindex(UpvalueCount(L) - extras))(L);
}
