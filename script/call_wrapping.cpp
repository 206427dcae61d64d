#include "script/call_wrapping.h"

namespace {

// One past the last of `self`'s upvalues in the running frame: the
// upvalue that holds `self` when an outer wrapper runs it, else one past
// the frame's last (the index is none there).
int LayerEnd(lua_State* L, lua_CFunction self) {
    int index = 1;
    while (lua_type(L, lua_upvalueindex(index)) != LUA_TNONE &&
           lua_tocfunction(L, lua_upvalueindex(index)) != self) {
        ++index;
    }
    return index;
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

int ExtraIndex(lua_State* L, lua_CFunction self, int which, int extras) {
    return lua_upvalueindex(LayerEnd(L, self) - 1 - extras + which);
}

int CallOriginal(lua_State* L, lua_CFunction self, int extras) {
    return lua_tocfunction(L, lua_upvalueindex(LayerEnd(L, self) - 1 - extras))(L);
}
