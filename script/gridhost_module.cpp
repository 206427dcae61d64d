#include "script/gridhost_module.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "platform/api/counter.h"
#include "platform/api/game_keys.h"
#include "platform/api/key_names.h"
#include "script/argument_checks.h"
#include "script/recorded_calls.h"
#include "script/text_painting.h"

// Like the host functions, every function here may raise a Lua error (a
// longjmp) at its argument checks, so none holds an object that needs
// destroying.

namespace {

const char kModuleName[] = "gridhost";
// Where an unknown name's error sends the author.
const char kNamesListed[] = "the names are in the script guide, under \"Key names\"";

constexpr int kEnterKey = KeyOfVirtualKey(VK_RETURN);
constexpr int kEscapeKey = KeyOfVirtualKey(VK_ESCAPE);

// The one upvalue of every function of the module, a full userdata made
// when the module is installed: plain data, nothing to finalize.
struct ModuleState {
    Console* console;
    // The module's clock, which starts when it is first opened: reading
    // the counter any earlier would change the program for every game.
    bool opened;
    std::int64_t clockStart;
    double ticksPerSecond;
};

ModuleState* StateOf(lua_State* L) {
    return static_cast<ModuleState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

std::int64_t CounterNow() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int UnknownKey(lua_State* L, int narg, const char* name, const char* where) {
    return luaL_argerror(L, narg, lua_pushfstring(L, "unknown key name \"%s\"%s; %s", name, where, kNamesListed));
}

int KeyArgument(lua_State* L, int narg) {
    std::size_t length = 0;
    const char* name = CheckString(L, narg, &length);
    const int key = KeyOfName(name, length);
    if (key == kNoKey) {
        return UnknownKey(L, narg, name, "");  // raises
    }
    return key;
}

// Down as of the latest poll, or `before` it; Enter and Escape answer from
// the Console's own flags, as IsEnterPressed and IsEscapePressed do.
bool Down(const Console& console, int key, bool before) {
    if (key == kEnterKey) {
        return before ? console.prevEnterDown : console.enterDown;
    }
    if (key == kEscapeKey) {
        return before ? console.prevEscapeDown : console.escapeDown;
    }
    return (before ? console.keys.prevDown : console.keys.down).Has(key);
}

int IsKeyPressed(lua_State* L) {
    const int key = KeyArgument(L, 1);
    const Console& console = *StateOf(L)->console;
    lua_pushboolean(L, Down(console, key, false) && !Down(console, key, true));
    return 1;
}

int IsKeyDown(lua_State* L) {
    const int key = KeyArgument(L, 1);
    lua_pushboolean(L, Down(*StateOf(L)->console, key, false));
    return 1;
}

int GetTypedText(lua_State* L) {
    const std::string& text = StateOf(L)->console->keys.text;
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int GetWheel(lua_State* L) {
    lua_pushnumber(L, StateOf(L)->console->keys.wheel);
    return 1;
}

int IsMiddleMousePressed(lua_State* L) {
    lua_pushboolean(L, StateOf(L)->console->keys.middleDown);
    return 1;
}

int DrawText(lua_State* L) {
    const std::int32_t x = CheckInteger(L, 1);
    const std::int32_t y = CheckInteger(L, 2);
    std::size_t length = 0;
    const char* text = CheckString(L, 3, &length);
    const std::int32_t fg = CheckInteger(L, 4);
    const std::int32_t bg = CheckInteger(L, 5);
    const WORD attributes = static_cast<WORD>(static_cast<std::uint32_t>(fg) + 16u * static_cast<std::uint32_t>(bg));
    lua_pushnumber(L, PaintText(*StateOf(L)->console->back, x, y, text, length, attributes));
    return 1;
}

// The one place the module reads the clock: the frame clock's counter. The
// ticks are divided by the frequency, not multiplied by its inverse, so that
// a recording keeps each reading as its whole count of ticks.
int GetTime(lua_State* L) {
    const ModuleState& state = *StateOf(L);
    const double ticks = static_cast<double>(CounterNow() - state.clockStart);
    lua_pushnumber(L, state.ticksPerSecond > 0.0 ? ticks / state.ticksPerSecond : 0.0);
    return 1;
}

// Appends `name` and a space to `names`, which has room for every name.
void AppendName(char* names, std::size_t& used, const char* name) {
    const std::size_t length = std::strlen(name);
    std::memcpy(names + used, name, length);
    used += length;
    names[used++] = ' ';
}

int UseKeys(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    // Every name once, in the order given; the longest is 9 bytes.
    char names[(kKeyCount + 1) * 10 + 1];
    std::size_t used = 0;
    KeySet listed{};
    bool text = false;
    const int count = static_cast<int>(lua_objlen(L, 1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 1, i);  // +1 name
        std::size_t length = 0;
        const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        if (name == nullptr) {
            return luaL_argerror(L, 1, lua_pushfstring(L, "key names expected, got %s at [%d]", luaL_typename(L, -1), i));
        }
        if (length == 4 && std::memcmp(name, "text", 4) == 0) {
            if (!text) {
                AppendName(names, used, "text");
            }
            text = true;
        } else {
            const int key = KeyOfName(name, length);
            if (key == kNoKey) {
                return UnknownKey(L, 1, name, lua_pushfstring(L, " at [%d]", i));
            }
            if (!listed.Has(key)) {
                AppendName(names, used, kKeyNames[key].name);
            }
            listed.Set(key, true);
        }
        lua_pop(L, 1);  // -1 name
    }
    names[used > 0 ? used - 1 : 0] = '\0';
    OfferTouchKeys(names);
    return 0;
}

// The module's functions, in the order the guide gives them; each a closure
// over the module's state.
const luaL_Reg kModuleFunctions[] = {
    {"IsKeyPressed", IsKeyPressed},
    {"IsKeyDown", IsKeyDown},
    {"GetTypedText", GetTypedText},
    {"GetWheel", GetWheel},
    {"IsMiddleMousePressed", IsMiddleMousePressed},
    {"DrawText", DrawText},
    {"GetTime", GetTime},
    {"UseKeys", UseKeys},
    {nullptr, nullptr},
};

// What require calls once it has found the module: from here on the
// Console keeps every key and the platform reports them.
int OpenModule(lua_State* L) {
    ModuleState& state = *StateOf(L);
    if (!state.opened) {
        state.opened = true;
        LARGE_INTEGER frequency;
        frequency.QuadPart = 0;
        QueryPerformanceFrequency(&frequency);
        state.ticksPerSecond = frequency.QuadPart > 0 ? static_cast<double>(frequency.QuadPart) : 0.0;
        state.clockStart = CounterNow();
        state.console->keys.wanted = true;
        ReportEveryKey();
    }
    int entries = 0;
    for (const luaL_Reg* entry = kModuleFunctions; entry->func != nullptr; ++entry) {
        ++entries;
    }
    lua_createtable(L, 0, entries);  // +1 module
    for (const luaL_Reg* entry = kModuleFunctions; entry->func != nullptr; ++entry) {
        lua_pushvalue(L, lua_upvalueindex(1));  // +1 state
        lua_pushcclosure(L, entry->func, 1);    // -1, +1 closure
        lua_setfield(L, -2, entry->name);       // -1
    }
    RecordModuleClock(L);
    return 1;
}

// require's last searcher, the one for a native module's root, called as
// itself in this frame (with its environment, the package table, where it
// reads package.cpath). Only when it finds nothing either, and the name is
// ours, is the module ours: a game's own files of that name come first.
// Upvalue 1 is the original, upvalue 2 the module's state.
int SearchAfterTheGames(lua_State* L) {
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    const int results = original(L);
    std::size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    if ((results > 0 && lua_isfunction(L, -1)) || name == nullptr || length != sizeof kModuleName - 1 ||
        std::memcmp(name, kModuleName, length) != 0) {
        return results;
    }
    lua_pop(L, results);
    lua_pushvalue(L, lua_upvalueindex(2));  // +1 state
    lua_pushcclosure(L, OpenModule, 1);     // -1, +1 opener
    return 1;
}

}  // namespace

void InstallGridhostModule(lua_State* L, Console* console) {
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);  // +1 package
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);  // -1
        return;
    }
    lua_getfield(L, -1, "loaders");  // +1 loaders
    if (lua_istable(L, -1)) {
        // The last searcher is replaced in its place: the list keeps its
        // length, and every other searcher is the library's own.
        const int last = static_cast<int>(lua_objlen(L, -1));
        lua_rawgeti(L, -1, last);  // +1 the last searcher
        if (last > 0 && lua_iscfunction(L, -1)) {
            auto* state = static_cast<ModuleState*>(lua_newuserdata(L, sizeof(ModuleState)));  // +1 state
            state->console = console;
            state->opened = false;
            state->clockStart = 0;
            state->ticksPerSecond = 0.0;
            lua_pushcclosure(L, SearchAfterTheGames, 2);  // -2, +1 searcher
            lua_pushvalue(L, -3);  // +1 package: the library's searchers have it as environment
            lua_setfenv(L, -2);    // -1
            lua_rawseti(L, -2, last);                     // -1
        } else {
            lua_pop(L, 1);  // -1
        }
    }
    lua_pop(L, 2);  // -2 loaders, package
}
