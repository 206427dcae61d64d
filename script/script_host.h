// Owns the one Lua state: runs the start file, calls the script's Update and
// Draw, and reports every script failure in a message box.
#pragma once

#include "script/memory_limit.h"

struct lua_State;
class Console;
class ReplayOverlay;

namespace recording {
class RunTape;
}

// What the command line adds; none of it by default.
struct ScriptOptions {
    // The traceback and hints below every error message, the same text
    // also to the debug output.
    bool trace = false;
    // The files the scripts load are noted (see script/loaded_files).
    bool noteLoads = false;
    // The files the game writes in its folder are noted outside it, for
    // its packages to leave out (see script/written_files).
    bool noteWrites = false;
    // The run is kept in, or played back from, this recording (see
    // script/recorded_calls).
    recording::RunTape* tape = nullptr;
    // A replay's writes go here instead of the game's folder (see
    // script/replay_overlay).
    ReplayOverlay* overlay = nullptr;
};

class ScriptHost {
public:
    explicit ScriptHost(Console& console, const ScriptOptions& options = ScriptOptions());
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Calls Update(dt); the boolean true as its first result sets `stop`.
    void CallUpdate(float dt);
    // Calls Draw().
    void CallDraw();

    lua_State* state;
    bool stop;
    // An error was reported (`stop` is then set too).
    bool failed;

private:
    MemoryBudget budget;  // what the state may allocate, and holds
    // A full collection if the budget refused a block since the last one:
    // a script that caught running out of memory gets room back by its
    // next call.
    void CollectAfterRefusal();
    // The index of the message handler for lua_pcall: 0 for none, else
    // pushed first.
    int Handler();
    // Calls what is on the stack above `handler` with `arguments` and
    // `results`; a nonzero status is reported. `name` is the global called,
    // for a hint when it was nil; null for the start file.
    int Call(int arguments, int results, int handler, const char* name);
    // Shows the error value at the top of the stack and sets `stop`.
    void ReportScriptError(const char* missing);

    bool trace;
};

// The panic function: shows the error in a "Lua panic!" box; the library
// then ends the process with exit status 1.
int PanicHandler(lua_State* L);
