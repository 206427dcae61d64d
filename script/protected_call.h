// The one protected call: every call our code makes of a function that may
// raise (the script's start file, Update and Draw, a loaded file, the hints,
// a collection that runs finalizers) goes through here, as lua.c's docall.
#pragma once

struct lua_State;

// What an error's value is when the call fails.
enum class OnError {
    Message,    // the error value as raised
    Traceback,  // error_trace's message handler adds the traceback (needs InstallErrorTrace)
};

// Calls the function under the `arguments` values at the top of the stack,
// protected. A message handler goes under the function for the call and
// comes off after it, whatever the outcome: the stack then holds `results`
// results (or the error value alone) in the function's place. Returns
// lua_pcall's status.
int ProtectedCall(lua_State* L, int arguments, int results, OnError onError);
