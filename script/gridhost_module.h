// The gridhost module: `require("gridhost")` gives a game every key, typed
// text, the wheel and the middle button, a text call and a clock. Nothing
// of it shows until a game requires it: no global, no key kept, nothing
// more asked of the platform.
#pragma once

struct lua_State;
class Console;

// Lets require find the module after the game's own files. Run right after
// luaL_openlibs, outside any protected call.
void InstallGridhostModule(lua_State* L, Console* console);
