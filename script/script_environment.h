// The globals and host functions that scripts see beyond the standard
// libraries, bound to one Console.
#pragma once

struct lua_State;
class Console;

// Defines WIDTH, HEIGHT, the ten host functions and Colors. Leaves the stack
// as it found it.
void InstallScriptEnvironment(lua_State* L, Console* console);
