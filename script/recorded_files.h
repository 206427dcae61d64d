// The digests of the files a kept or played run's game reads: every path
// given to LoadFile, dofile, loadfile, io.lines and io.input, to io.open
// with a mode that reads what was there, and every Lua file require finds.
#pragma once

struct lua_State;
class ReplayOverlay;

namespace recording {
class RunTape;
}

// Wraps those functions. Run after InstallScriptEnvironment, outside any
// protected call. With `overlay` (a replay's), a file the run wrote is
// read where the overlay keeps it.
void WrapFileReads(lua_State* L, recording::RunTape* tape, ReplayOverlay* overlay);

// Reads the file at `path` and gives the tape its digest (or that it could
// not be opened).
void NoteFileRead(recording::RunTape* tape, const ReplayOverlay* overlay, const char* path);
