#include "script/script_host.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/api/debug_output.h"
#include "platform/api/message_box.h"
#include "script/error_trace.h"
#include "script/gridhost_module.h"
#include "script/loaded_files.h"
#include "script/module_paths.h"
#include "script/recorded_calls.h"
#include "script/script_environment.h"
#if !defined(__EMSCRIPTEN__)
#include "script/replay_overlay.h"
#include "script/written_files.h"
#endif

namespace {

const char kStartFile[] = "FilesToLoad.lua";
constexpr std::size_t kCollectionRoom = 64 << 10;

int CollectGarbage(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

int PanicHandler(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    ShowScriptBox(L, text != nullptr ? text : "", "Lua panic!", MB_ICONERROR);
    return 0;
}

ScriptHost::ScriptHost(Console& console, const ScriptOptions& options)
    : state(nullptr), stop(false), failed(false), trace(options.trace) {
    budget.limit = ChosenMemoryLimit();
    state = lua_newstate(BudgetedAllocate, &budget);
    if (state == nullptr) {
        // No state at all for want of memory: report it like a failed
        // start file, so that the loop never runs and shutdown is orderly.
        MessageBoxA(nullptr, "not enough memory", "Lua error!", MB_ICONWARNING);
        stop = true;
        failed = true;
        return;
    }
    lua_atpanic(state, PanicHandler);
    luaL_openlibs(state);
    SetModulePathsBesideExecutable(state);
    InstallScriptEnvironment(state, &console);
    InstallGridhostModule(state, &console);
    if (trace) {
        InstallErrorTrace(state);
    }
    if (options.noteLoads) {
        NoteLoadedFiles(state);
    }
#if !defined(__EMSCRIPTEN__)
    if (options.noteWrites) {
        NoteWrittenFiles(state);
    }
    // Below the tape's wrappers, which read the files where it keeps them.
    if (options.overlay != nullptr) {
        OverlayWrites(state, options.overlay);
    }
#endif
    if (options.tape != nullptr) {
        InstallRunTape(state, options.tape, kStartFile, options.overlay);
    }
    const int handler = Handler();
    const bool refused = options.noteLoads && RefuseUnlikeAFile(state, kStartFile);
    const int status = refused ? LUA_ERRFILE : luaL_loadfile(state, kStartFile);
    if (status != 0) {
        ReportScriptError(nullptr);
    } else if (Call(0, 0, handler, nullptr) == 0 && handler != 0) {
        lua_pop(state, 1);  // -1 handler
    }
}

ScriptHost::~ScriptHost() {
    if (state != nullptr) {
        lua_close(state);
    }
}

void ScriptHost::CollectAfterRefusal() {
    // Protected, as a finalizer may raise; the failed call's error value
    // under it stays where it is.
    if (budget.refused) {
        budget.refused = false;
        // The protected call needs a little memory itself, which a full
        // budget would refuse: a little room above the ceiling meanwhile.
        const std::size_t limit = budget.limit;
        budget.limit = limit + std::min(kCollectionRoom, std::numeric_limits<std::size_t>::max() - limit);
        if (lua_cpcall(state, CollectGarbage, nullptr) != 0) {
            lua_pop(state, 1);
        }
        budget.limit = limit;
    }
}

int ScriptHost::Handler() {
    return trace ? PushMessageHandler(state) : 0;
}

int ScriptHost::Call(int arguments, int results, int handler, const char* name) {
    // The function called sits below its arguments.
    const bool missing = trace && name != nullptr && lua_isnil(state, -arguments - 1);
    const int status = lua_pcall(state, arguments, results, handler);
    if (status != 0) {
        ReportScriptError(missing ? name : nullptr);
    }
    return status;
}

void ScriptHost::ReportScriptError(const char* missing) {
    // What the failed call left is garbage now: after running out of
    // memory, the box (and a trace's hints) need some of it back.
    CollectAfterRefusal();
    if (trace) {
        AddHints(state, missing);
    }
    const char* text = lua_tostring(state, -1);
    ShowScriptBox(state, text != nullptr ? text : "", "Lua error!", MB_ICONWARNING);
    if (trace && text != nullptr) {
        OutputDebugStringA(text);
        OutputDebugStringA("\n");
    }
    stop = true;
    failed = true;
}

void ScriptHost::CallUpdate(float dt) {
    CollectAfterRefusal();
    const int handler = Handler();                    // +1 handler when tracing
    lua_getfield(state, LUA_GLOBALSINDEX, "Update");  // +1 Update
    lua_pushnumber(state, dt);                         // +1 dt
    if (Call(1, 1, handler, "Update") != 0) {          // -2, +1 result or error
        return;
    }
    if (lua_isboolean(state, -1) && lua_toboolean(state, -1)) {
        stop = true;
    }
    lua_pop(state, handler != 0 ? 2 : 1);  // -1 result, -1 handler
}

void ScriptHost::CallDraw() {
    CollectAfterRefusal();
    const int handler = Handler();                  // +1 handler when tracing
    lua_getfield(state, LUA_GLOBALSINDEX, "Draw");  // +1 Draw
    if (Call(0, 0, handler, "Draw") == 0 && handler != 0) {  // -1, +1 on error
        lua_pop(state, 1);  // -1 handler
    }
}
