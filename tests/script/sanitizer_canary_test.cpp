// In the sanitizer build, a fault inside a function that a script calls is
// reported and ends the process, even though every script call runs under
// Lua's protected calls, whose errors are longjmps. Elsewhere the tests skip.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <cstring>
#include "tests/support/sanitizer_build.h"

namespace {

// Reads one byte past a block that Lua allocated for a userdata.
int ReadPastUserdata(lua_State* L) {
    char* block = static_cast<char*>(lua_newuserdata(L, 16));
    std::memset(block, 1, 16);
    volatile char* past = block + 16;
    lua_pushnumber(L, *past);
    return 1;
}

// Shifts by more than the width of the type.
int ShiftTooFar(lua_State* L) {
    volatile int width = 40;
    lua_pushnumber(L, 1 << width);
    return 1;
}

// Runs `script` with `name` bound to `function`, after a Lua error has
// already jumped out of a protected call once.
void RunInLua(lua_CFunction function, const char* name, const char* script) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, name, function);
    luaL_dostring(L, "pcall(error, 'a longjmp first')");
    luaL_dostring(L, script);
    lua_close(L);
}

class SanitizerCanary : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef GRIDHOST_ASAN
        GTEST_SKIP() << "not a sanitizer build";
#endif
    }
};

TEST_F(SanitizerCanary, AHeapOverflowUnderAProtectedCallIsReported) {
    EXPECT_DEATH(RunInLua(ReadPastUserdata, "ReadPast", "pcall(function() return ReadPast() end)"),
                 "heap-buffer-overflow");
}

TEST_F(SanitizerCanary, UndefinedBehaviourUnderAProtectedCallIsReported) {
    EXPECT_DEATH(RunInLua(ShiftTooFar, "Shift", "pcall(function() return Shift() end)"),
                 "runtime error: shift exponent 40");
}

}  // namespace
