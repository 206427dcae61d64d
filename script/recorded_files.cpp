#include "script/recorded_files.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

#include "record/run_tape.h"
#include "script/call_wrapping.h"

// Each wrapper notes the file and then calls the function it stands for as
// itself (see call_wrapping.h); its one extra is the tape.

namespace {

using recording::RunTape;

RunTape* TapeOf(lua_State* L) {
    return static_cast<RunTape*>(lua_touserdata(L, ExtraIndex(L, 1, 1)));
}

int Original(lua_State* L) {
    return CallOriginal(L, 1);
}

// Whether io.open's mode reads what the file held before.
bool ReadsWhatWasThere(lua_State* L) {
    const int type = lua_type(L, 2);
    if (type == LUA_TNONE || type == LUA_TNIL) {
        return true;  // "r"
    }
    if (type != LUA_TSTRING) {
        return false;
    }
    const char* mode = lua_tostring(L, 2);
    return std::strchr(mode, 'r') != nullptr || (std::strchr(mode, 'a') != nullptr && std::strchr(mode, '+') != nullptr);
}

int NotePathAndCall(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        NoteFileRead(TapeOf(L), lua_tostring(L, 1));
    }
    return Original(L);
}

int NoteOpenAndCall(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING && ReadsWhatWasThere(L)) {
        NoteFileRead(TapeOf(L), lua_tostring(L, 1));
    }
    return Original(L);
}

// require's searcher of Lua files: a module found is noted by its chunk's
// name, "@" and the path.
int SearchAndNote(lua_State* L) {
    const int results = Original(L);
    if (results == 1 && lua_isfunction(L, -1)) {
        lua_Debug chunk;
        lua_pushvalue(L, -1);          // +1
        lua_getinfo(L, ">S", &chunk);  // -1
        if (chunk.source != nullptr && chunk.source[0] == '@') {
            NoteFileRead(TapeOf(L), chunk.source + 1);
        }
    }
    return results;
}

// Replaces the C function at the top of the stack by `wrapper` standing
// for it; leaves the wrapper there instead.
void WrapTop(lua_State* L, lua_CFunction wrapper, RunTape* tape) {
    lua_pushlightuserdata(L, tape);  // +1
    WrapCall(L, wrapper, 1);         // -1
}

// `table` is an absolute index or the globals' pseudo-index.
void WrapField(lua_State* L, int table, const char* name, lua_CFunction wrapper, RunTape* tape) {
    lua_getfield(L, table, name);  // +1
    if (lua_iscfunction(L, -1)) {
        WrapTop(L, wrapper, tape);
        lua_setfield(L, table, name);  // -1
    } else {
        lua_pop(L, 1);
    }
}

}  // namespace

void NoteFileRead(RunTape* tape, const char* path) {
    recording::FileDigest file;
    file.path = path;
    std::FILE* in = std::fopen(path, "rb");
    if (in != nullptr) {
        file.present = true;
        file.digest = recording::kBytesDigestStart;
        char buffer[1 << 14];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            file.digest = recording::BytesDigest(buffer, got, file.digest);
            file.size += got;
        }
        std::fclose(in);
    }
    tape->FileRead(file);
}

void WrapFileReads(lua_State* L, RunTape* tape) {
    WrapField(L, LUA_GLOBALSINDEX, "LoadFile", NotePathAndCall, tape);
    WrapField(L, LUA_GLOBALSINDEX, "dofile", NotePathAndCall, tape);
    WrapField(L, LUA_GLOBALSINDEX, "loadfile", NotePathAndCall, tape);
    lua_getfield(L, LUA_GLOBALSINDEX, "io");  // +1
    if (lua_istable(L, -1)) {
        const int io = lua_gettop(L);
        WrapField(L, io, "open", NoteOpenAndCall, tape);
        WrapField(L, io, "lines", NotePathAndCall, tape);
        WrapField(L, io, "input", NotePathAndCall, tape);
    }
    lua_pop(L, 1);  // -1 io
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // +1
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");  // +1
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 2);  // +1 the Lua files' searcher
            if (lua_iscfunction(L, -1)) {
                WrapTop(L, SearchAndNote, tape);
                lua_rawseti(L, -2, 2);  // -1
            } else {
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);  // -1 loaders
    }
    lua_pop(L, 1);  // -1 package
}
