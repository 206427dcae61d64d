// What --trace and --watch add to an error box: the Lua traceback below the
// message, and hints for the commonest mistakes below that.
#pragma once

struct lua_State;

// Keeps debug.traceback as the libraries made it, whatever a script later
// does to `debug`, and gives Colors a metatable that notes a name asked for
// that is no colour. Run after InstallScriptEnvironment, outside any
// protected call.
void InstallErrorTrace(lua_State* L);

// Pushes the message handler that adds the traceback to an error (for
// ProtectedCall, script/protected_call.h). Needs InstallErrorTrace first.
void PushMessageHandler(lua_State* L);

// Adds to the error text at the top of the stack the hints that fit it:
// `missing` names the global function that was nil when called (null if
// it was not). Protected: without the memory for them, the text stays as
// it is. Needs InstallErrorTrace first.
void AddHints(lua_State* L, const char* missing);
