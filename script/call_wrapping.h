// A C function of the library wrapped by one of ours that calls it as
// itself, in the wrapper's own frame: its argument errors name it as the
// caller did, and it finds its upvalues and environment where it always
// did. So the wrapper's closure holds the original's upvalues first, in
// their places, and its own after them: the original, then its extras.
// Another wrapper of this kind may be wrapped again: the outer then runs
// the inner in its own frame too, where the inner finds its part of the
// upvalues below the one that holds it (so no wrapper wraps its own kind).
#pragma once

#include <lua.hpp>

// Replaces the C function below the `extras` values at the top of the
// stack by `wrapper`, with the original's upvalues and environment; leaves
// the wrapper where the original was.
void WrapCall(lua_State* L, lua_CFunction wrapper, int extras);

// Inside the wrapper `self`: the pseudo-index of its extra `which`
// (1-based) of `extras`.
int ExtraIndex(lua_State* L, lua_CFunction self, int which, int extras);

// Inside the wrapper `self`: calls the original as itself; returns its
// results' count, the results on the stack's top.
int CallOriginal(lua_State* L, lua_CFunction self, int extras);
