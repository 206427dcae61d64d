// Where require looks: "!" in package.path and package.cpath stands for the
// directory of the program, as the library does it on Windows.
#pragma once

struct lua_State;

#if defined(_WIN32)
// The library has already put the executable's directory in for "!".
inline void SetModulePathsBesideExecutable(lua_State*) {}
#else
// Replaces every "!" in package.path and package.cpath by the executable's
// directory. Run right after luaL_openlibs, outside any protected call.
void SetModulePathsBesideExecutable(lua_State* L);
#endif
