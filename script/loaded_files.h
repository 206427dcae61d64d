// The files a game's scripts have loaded, noted for a watch of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct lua_State;

// From now on LoadFile, dofile and loadfile note every path they are given,
// as it is written, and require every Lua file it finds, as found. Run
// after InstallScriptEnvironment, outside any protected call. They also
// refuse a path that names something other than a regular file or a
// folder, as an author's save may leave one (a FIFO, whose opening would
// wait for a writer for good): the error says so, as a file that cannot be
// opened does.
void NoteLoadedFiles(lua_State* L);

// Whether `path` is such a file; then pushes the message "cannot open
// <path>: not a regular file".
bool RefuseUnlikeAFile(lua_State* L, const char* path);

// The paths noted so far, each once, in the order first loaded, from the
// `from`th (0-based) on.
std::vector<std::string> LoadedFiles(lua_State* L, std::size_t from = 0);
