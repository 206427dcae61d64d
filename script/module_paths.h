// Where require looks: "!" in package.path and package.cpath stands for the
// directory of the program, as the library does it on Windows.
#pragma once

struct lua_State;

// Replaces every "!" in package.path and package.cpath by the executable's
// directory. Run right after luaL_openlibs, outside any protected call.
void SetModulePathsBesideExecutable(lua_State* L);
