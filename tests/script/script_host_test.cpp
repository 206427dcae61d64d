// The ScriptHost over a real Console: what stops the run, what Update
// receives, the stack across calls, and the text of each reported error.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "console/console.h"
#include "script/script_host.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/scripted_runs.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr float kStep = 0.02f;

std::string GlobalText(lua_State* L, const char* name) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    const char* text = lua_tostring(L, -1);
    std::string result = text != nullptr ? text : "(no text)";
    lua_pop(L, 1);
    return result;
}

// "caption|text|style" for every box shown.
std::vector<std::string> Boxes() {
    std::vector<std::string> lines;
    for (const scripted::MessageBoxShown& box : scripted::Recorded().boxes) {
        lines.push_back(box.caption + "|" + box.text + "|" + std::to_string(box.type));
    }
    return lines;
}

TEST(ScriptHost, OnlyTheBooleanTrueAsFirstResultStops) {
    struct Case {
        const char* results;
        bool stops;
    };
    const Case cases[] = {
        {"true", true},          {"true, false", true}, {"false, true", false},
        {"1", false},            {"0", false},          {"'true'", false},
        {"{}", false},           {"false", false},      {"nil", false},
        {"", false},             {"print", false},      {"nil, true", false},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("return ") + c.results);
        scripted::Reset();
        WriteFile("FilesToLoad.lua", std::string("function Update() return ") + c.results + " end\n");
        Console console;
        ScriptHost host(console);
        ASSERT_FALSE(host.stop);
        host.CallUpdate(kStep);
        EXPECT_EQ(host.stop, c.stops);
        // A result that does not stop leaves the next call free to.
        host.CallUpdate(kStep);
        EXPECT_EQ(host.stop, c.stops);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST(ScriptHost, FalseThenTrueOverTwoCallsStopsOnTheSecond) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua", "local n = 0 function Update() n = n + 1 return n == 2 end\n");
    Console console;
    ScriptHost host(console);
    host.CallUpdate(kStep);
    EXPECT_FALSE(host.stop);
    host.CallUpdate(kStep);
    EXPECT_TRUE(host.stop);
}

TEST(ScriptHost, UpdateReceivesTheSinglePrecisionStep) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua", 
        "function Update(dt) printed = tostring(dt) exact = string.format('%.28f', dt) end\n");
    Console console;
    ScriptHost host(console);
    host.CallUpdate(kStep);
    EXPECT_EQ(GlobalText(host.state, "printed"), "0.019999999552965");
    EXPECT_EQ(GlobalText(host.state, "exact"), "0.0199999995529651641845703125");
}

TEST(ScriptHost, AnUpdateReplacedInsideUpdateIsTheOneCalledNext) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua", 
        "trail = ''\n"
        "function Update()\n"
        "  trail = trail .. 'a'\n"
        "  Update = function() trail = trail .. 'b' end\n"
        "end\n"
        "function Draw() trail = trail .. 'd' Draw = function() trail = trail .. 'e' end end\n");
    Console console;
    ScriptHost host(console);
    host.CallUpdate(kStep);
    host.CallDraw();
    host.CallUpdate(kStep);
    host.CallDraw();
    host.CallUpdate(kStep);
    EXPECT_EQ(GlobalText(host.state, "trail"), "adbeb");
}

TEST(ScriptHost, TheStackIsAsHighAfterManyCallsAsBefore) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua", 
        "local n = 0\n"
        "function Update(dt)\n"
        "  n = n + 1\n"
        "  if n % 4 == 0 then return end\n"
        "  if n % 4 == 1 then return 1, 2, 3 end\n"
        "  if n % 4 == 2 then return {} end\n"
        "  return false, true\n"
        "end\n"
        "function Draw() return 'x', 'y' end\n");
    Console console;
    ScriptHost host(console);
    const int before = lua_gettop(host.state);
    for (int i = 0; i < 20000; ++i) {
        host.CallUpdate(kStep);
        if (i % 3 == 0) {
            host.CallDraw();
        }
    }
    EXPECT_EQ(lua_gettop(host.state), before);
    EXPECT_FALSE(host.stop);
}

TEST(ScriptHost, ShowsTheErrorValueAsText) {
    struct Case {
        const char* raise;
        const char* text;
    };
    const Case cases[] = {
        {"error(42, 0)", "42"},
        {"error(4.5, 0)", "4.5"},
        {"error('plain', 0)", "plain"},
        {"error('placed')", "FilesToLoad.lua:1: placed"},
        {"error({})", ""},
        {"error()", ""},
        {"error(true)", ""},
        {"error(print)", ""},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        for (const char* where : {"start file", "Update", "Draw"}) {
            SCOPED_TRACE(std::string(c.raise) + " in " + where);
            scripted::Reset();
            const std::string place = where;
            WriteFile("FilesToLoad.lua", place == "start file" ? std::string(c.raise)
                                    : "function " + place + "() " + c.raise + " end");
            Console console;
            ScriptHost host(console);
            if (place == "Update") {
                host.CallUpdate(kStep);
            } else if (place == "Draw") {
                host.CallDraw();
            }
            EXPECT_TRUE(host.stop);
            EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Lua error!|") + c.text + "|48"});
        }
    }
}

TEST(ScriptHost, AMissingOrUncallableEntryPointIsACallError) {
    struct Case {
        const char* startFile;
        bool callUpdate;
        const char* text;
    };
    const Case cases[] = {
        {"function Update() end", false, "attempt to call a nil value"},
        {"function Draw() end", true, "attempt to call a nil value"},
        {"function Draw() end Update = 7", true, "attempt to call a number value"},
        {"function Update() end Draw = {}", false, "attempt to call a table value"},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startFile);
        scripted::Reset();
        WriteFile("FilesToLoad.lua", c.startFile);
        Console console;
        ScriptHost host(console);
        ASSERT_FALSE(host.stop);
        if (c.callUpdate) {
            host.CallUpdate(kStep);
        } else {
            host.CallDraw();
        }
        EXPECT_TRUE(host.stop);
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Lua error!|") + c.text + "|48"});
    }
}

TEST(ScriptHost, CallsAfterTheStopStillRunTheScript) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua", 
        "function Update() return true end\n"
        "function Draw() error('late', 0) end\n");
    Console console;
    ScriptHost host(console);
    host.CallUpdate(kStep);
    ASSERT_TRUE(host.stop);
    host.CallDraw();
    host.CallDraw();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Lua error!|late|48", "Lua error!|late|48"}));
    EXPECT_TRUE(host.stop);
}

}  // namespace
