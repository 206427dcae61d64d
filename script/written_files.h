// The files a game writes in its folder, noted outside it, so that a
// package of the game leaves its author's saves out (a score file written
// through a name held in a variable is found here, where no reading of the
// code can find it). One record per user and game folder, made at the
// game's first write: nothing is written while a game writes nothing.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Where the record of the game in `folder` (absolute, real) is kept: under
// $XDG_STATE_HOME, else ~/.local/state, in gridhost/written/ (on Windows
// under %LOCALAPPDATA%); empty when there is no such place.
std::string WrittenRecordPath(const std::string& folder);

// The paths noted for `folder`, relative to it, each once.
std::vector<std::string> ReadWrittenRecord(const std::string& folder);

// From now on io.open with a mode that writes, io.output with a name and
// os.rename (of its new name) note each file written below the current
// folder, once it exists. Run after luaL_openlibs, outside any protected
// call; the functions keep their names, messages and results.
void NoteWrittenFiles(lua_State* L);
