#include "script/recorded_files.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "record/run_tape.h"
#include "script/call_wrapping.h"
#if !defined(__EMSCRIPTEN__)
#include "script/replay_overlay.h"
#endif

// Each wrapper notes the file and then calls the function it stands for as
// itself (see call_wrapping.h); its extras are the tape and the overlay.

namespace {

using recording::RunTape;

constexpr int kExtras = 2;

// Each takes the wrapper running, `self`.
RunTape* TapeOf(lua_State* L, lua_CFunction self) {
    return static_cast<RunTape*>(lua_touserdata(L, ExtraIndex(L, self, 1, kExtras)));
}

const ReplayOverlay* OverlayOf(lua_State* L, lua_CFunction self) {
    return static_cast<const ReplayOverlay*>(lua_touserdata(L, ExtraIndex(L, self, 2, kExtras)));
}

void NoteRead(lua_State* L, lua_CFunction self, const char* path) {
    NoteFileRead(TapeOf(L, self), OverlayOf(L, self), path);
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
        NoteRead(L, NotePathAndCall, lua_tostring(L, 1));
    }
    return CallOriginal(L, NotePathAndCall, kExtras);
}

int NoteOpenAndCall(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING && ReadsWhatWasThere(L)) {
        NoteRead(L, NoteOpenAndCall, lua_tostring(L, 1));
    }
    return CallOriginal(L, NoteOpenAndCall, kExtras);
}

// require's searcher of Lua files: a module found is noted by its chunk's
// name, "@" and the path.
int SearchAndNote(lua_State* L) {
    const int results = CallOriginal(L, SearchAndNote, kExtras);
    if (results == 1 && lua_isfunction(L, -1)) {
        lua_Debug chunk;
        lua_pushvalue(L, -1);          // +1
        lua_getinfo(L, ">S", &chunk);  // -1
        if (chunk.source != nullptr && chunk.source[0] == '@') {
            NoteRead(L, SearchAndNote, chunk.source + 1);
        }
    }
    return results;
}

// Replaces the C function at the top of the stack by `wrapper` standing
// for it; leaves the wrapper there instead.
void WrapTop(lua_State* L, lua_CFunction wrapper, RunTape* tape, ReplayOverlay* overlay) {
    lua_pushlightuserdata(L, tape);     // +1
    lua_pushlightuserdata(L, overlay);  // +1
    WrapCall(L, wrapper, kExtras);      // -2
}

// `table` is an absolute index or the globals' pseudo-index.
void WrapField(lua_State* L, int table, const char* name, lua_CFunction wrapper, RunTape* tape,
               ReplayOverlay* overlay) {
    lua_getfield(L, table, name);  // +1
    if (lua_iscfunction(L, -1)) {
        WrapTop(L, wrapper, tape, overlay);
        lua_setfield(L, table, name);  // -1
    } else {
        lua_pop(L, 1);
    }
}

}  // namespace

void NoteFileRead(RunTape* tape, const ReplayOverlay* overlay, const char* path) {
    recording::FileDigest file;
    file.path = path;
#if defined(__EMSCRIPTEN__)
    (void)overlay;
    const std::string place = path;
#else
    const std::string place = overlay != nullptr ? overlay->ReadPath(path) : path;
#endif
    std::FILE* in = place.empty() ? nullptr : std::fopen(place.c_str(), "rb");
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

void WrapFileReads(lua_State* L, RunTape* tape, ReplayOverlay* overlay) {
    WrapField(L, LUA_GLOBALSINDEX, "LoadFile", NotePathAndCall, tape, overlay);
    WrapField(L, LUA_GLOBALSINDEX, "dofile", NotePathAndCall, tape, overlay);
    WrapField(L, LUA_GLOBALSINDEX, "loadfile", NotePathAndCall, tape, overlay);
    lua_getfield(L, LUA_GLOBALSINDEX, "io");  // +1
    if (lua_istable(L, -1)) {
        const int io = lua_gettop(L);
        WrapField(L, io, "open", NoteOpenAndCall, tape, overlay);
        WrapField(L, io, "lines", NotePathAndCall, tape, overlay);
        WrapField(L, io, "input", NotePathAndCall, tape, overlay);
    }
    lua_pop(L, 1);  // -1 io
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // +1
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");  // +1
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 2);  // +1 the Lua files' searcher
            if (lua_iscfunction(L, -1)) {
                WrapTop(L, SearchAndNote, tape, overlay);
                lua_rawseti(L, -2, 2);  // -1
            } else {
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);  // -1 loaders
    }
    lua_pop(L, 1);  // -1 package
}
