/*
 * Runs lua_pcall bare, or with a message handler slid under the function: with 2 arguments and a
 * top of 5, base is 3, where the handler pushes the function to 4.
 */
#include "script/protected_call.h"

#include <lua.hpp>

#include "script/error_trace.h"

int ProtectedCall(lua_State* L, int arguments, int results, OnError onError) {
    if (onError == OnError::Message) {
        return lua_pcall(L, arguments, results, 0);
    }
    const int base = lua_gettop(L) - arguments;  // the function's index
    PushMessageHandler(L);                       // +1 handler
    lua_insert(L, base);                         // under the function
    const int status = lua_pcall(L, arguments, results, base);
    lua_remove(L, base);                         // -1 handler
    return status;
}
