#include "script/recorded_calls.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/api/message_box.h"
#include "record/run_tape.h"
#include "script/call_wrapping.h"
#include "script/recorded_files.h"

// A wrapper calls the library's function as itself, in its own frame (its
// argument errors read as before, with the caller's name for it), and only
// then reads or replaces its results. A Lua error is a longjmp: no object
// with a destructor lives across one, so the values cross to and from the
// tape in functions of their own.

namespace {

using recording::RunTape;
using recording::Value;
using recording::ValueKind;

// The tape's place in the registry: keyed by this address, so that looking
// for it (in the panic handler too, out of memory) allocates nothing.
const char kTapeKey = 0;

// A value call's wrapper has two extras (see call_wrapping.h): the kind,
// then the tape.
constexpr int kExtras = 2;

int RecordedCall(lua_State* L);

RunTape* TapeOf(lua_State* L) {
    return static_cast<RunTape*>(lua_touserdata(L, ExtraIndex(L, RecordedCall, 2, kExtras)));
}

Value ValueAt(lua_State* L, int index, bool inTable) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return Value::Boolean(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        return Value::Number(lua_tonumber(L, index));
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return Value::String(std::string(text, length));
    }
    case LUA_TTABLE: {
        Value table;
        if (inTable) {
            return table;  // nil: no library call nests tables
        }
        table.type = Value::Type::Table;
        lua_pushnil(L);  // +1 first key
        while (lua_next(L, index) != 0) {  // -1, +2 key, value
            // The library's tables have string keys; any other is left out
            // rather than converted (which would upset lua_next).
            if (lua_type(L, -2) == LUA_TSTRING) {
                std::size_t length = 0;
                const char* key = lua_tolstring(L, -2, &length);
                table.fields.emplace_back(std::string(key, length), ValueAt(L, lua_gettop(L), true));
            }
            lua_pop(L, 1);  // -1 value
        }
        return table;
    }
    default:
        return Value::Nil();
    }
}

void KeepResults(lua_State* L, RunTape* tape, ValueKind kind, int first, int count) {
    std::vector<Value> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(ValueAt(L, first + i, false));
    }
    tape->KeepValue(kind, std::move(values));
}

// Pushes the recorded values; they live in the tape, so a memory error
// while pushing leaves nothing behind.
int PushRecorded(lua_State* L, const std::vector<Value>& values) {
    lua_checkstack(L, static_cast<int>(values.size()) + 3);
    for (const Value& value : values) {
        switch (value.type) {
        case Value::Type::Nil:
            lua_pushnil(L);
            break;
        case Value::Type::False:
        case Value::Type::True:
            lua_pushboolean(L, value.type == Value::Type::True);
            break;
        case Value::Type::Number:
            lua_pushnumber(L, value.number);
            break;
        case Value::Type::String:
            lua_pushlstring(L, value.text.data(), value.text.size());
            break;
        case Value::Type::Table:
            lua_createtable(L, 0, static_cast<int>(value.fields.size()));
            for (const auto& field : value.fields) {
                if (field.second.type == Value::Type::Number) {
                    lua_pushnumber(L, field.second.number);
                } else if (field.second.type == Value::Type::String) {
                    lua_pushlstring(L, field.second.text.data(), field.second.text.size());
                } else if (field.second.type == Value::Type::Nil) {
                    continue;
                } else {
                    lua_pushboolean(L, field.second.type == Value::Type::True);
                }
                lua_setfield(L, -2, field.first.c_str());
            }
            break;
        }
    }
    return static_cast<int>(values.size());
}

// The kind 0 is math.random's, by its arguments.
int RecordedCall(lua_State* L) {
    ValueKind kind = static_cast<ValueKind>(lua_tointeger(L, ExtraIndex(L, RecordedCall, 1, kExtras)));
    if (static_cast<int>(kind) == 0) {
        kind = lua_gettop(L) == 0 ? ValueKind::RandomFraction : ValueKind::RandomInteger;
    }
    RunTape* tape = TapeOf(L);
    const int results = CallOriginal(L, RecordedCall, kExtras);
    const int first = lua_gettop(L) - results + 1;
    if (tape->Keeping()) {
        KeepResults(L, tape, kind, first, results);
        return results;
    }
    const std::vector<Value>* recorded = tape->PlayValue(kind);
    if (recorded == nullptr) {
        return results;
    }
    lua_settop(L, first - 1);
    return PushRecorded(L, *recorded);
}

// Replaces the C function `name` of the table at the top of the stack by
// the wrapper that records it as `kind`.
void WrapField(lua_State* L, const char* name, int kind, RunTape* tape) {
    lua_getfield(L, -1, name);  // +1 original
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushinteger(L, kind);                 // +1
    lua_pushlightuserdata(L, tape);           // +1
    WrapCall(L, RecordedCall, kExtras);       // -2, the original replaced
    lua_setfield(L, -2, name);                // -1
}

void Wrap(lua_State* L, const char* library, const char* name, int kind, RunTape* tape) {
    lua_getfield(L, LUA_GLOBALSINDEX, library);  // +1 library
    if (lua_istable(L, -1)) {
        WrapField(L, name, kind, tape);
    }
    lua_pop(L, 1);                            // -1 library
}

// The tape InstallRunTape left in the registry, or null.
RunTape* InstalledTape(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kTapeKey));  // +1 key
    lua_rawget(L, LUA_REGISTRYINDEX);                        // -1, +1
    RunTape* tape = static_cast<RunTape*>(lua_touserdata(L, -1));
    lua_pop(L, 1);                                           // -1
    return tape;
}

}  // namespace

void InstallRunTape(lua_State* L, RunTape* tape, const char* startFile, ReplayOverlay* overlay) {
    lua_pushlightuserdata(L, const_cast<char*>(&kTapeKey));  // +1 key
    lua_pushlightuserdata(L, tape);                          // +1
    lua_rawset(L, LUA_REGISTRYINDEX);                        // -2
    Wrap(L, "os", "time", static_cast<int>(ValueKind::OsTime), tape);
    Wrap(L, "os", "clock", static_cast<int>(ValueKind::OsClock), tape);
    Wrap(L, "os", "date", static_cast<int>(ValueKind::OsDate), tape);
    Wrap(L, "os", "getenv", static_cast<int>(ValueKind::OsGetenv), tape);
    Wrap(L, "math", "random", 0, tape);
    WrapFileReads(L, tape, overlay);
    NoteFileRead(tape, overlay, startFile);
}

void RecordModuleClock(lua_State* L) {
    RunTape* tape = InstalledTape(L);
    if (tape != nullptr) {
        WrapField(L, "GetTime", static_cast<int>(ValueKind::GetTime), tape);
    }
}

int ShowScriptBox(lua_State* L, const char* text, const char* caption, UINT type) {
    RunTape* tape = L != nullptr ? InstalledTape(L) : nullptr;
    if (tape == nullptr) {
        return MessageBoxA(nullptr, text, caption, type);
    }
    const bool show = tape->BoxShown(caption, text);
    // After a panic's box the process ends, with status 1.
    if ((type & 0xF0) == MB_ICONERROR) {
        tape->Ended(1);
    }
    if (show) {
        return MessageBoxA(nullptr, text, caption, type);
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}
