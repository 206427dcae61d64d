// What a kept or played run's scripts are answered: the calls whose answers
// come from outside the game's files (os.time, os.clock, os.date,
// os.getenv, math.random, the gridhost module's GetTime) give the recording
// their results, or take them from it; every file the game reads (the start
// file, LoadFile, dofile, loadfile, require, io.open, io.lines, io.input)
// leaves its digest; and the script host's boxes go by the tape. Without a
// tape nothing of this is installed.
#pragma once

#include "platform/api/win_types.h"

struct lua_State;
class ReplayOverlay;

namespace recording {
class RunTape;
}

// Wraps the calls above, and notes `startFile`, which the host reads next.
// Run after InstallScriptEnvironment, outside any protected call. With a
// replay's `overlay`, the files read are those it keeps, where it has them.
void InstallRunTape(lua_State* L, recording::RunTape* tape, const char* startFile, ReplayOverlay* overlay);

// Wraps GetTime of the gridhost module's table, at the top of the stack,
// when the run is kept or played back; otherwise does nothing.
void RecordModuleClock(lua_State* L);

// The script host's message box: MessageBoxA, after the tape has noted it
// (and, for the box of a panic, the run's end); while a run is played back
// without a screen, its text goes to standard error instead.
int ShowScriptBox(lua_State* L, const char* text, const char* caption, UINT type);
