#include "script/loaded_files.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Nothing here holds an object with a destructor: every Lua call may raise.

namespace {

// How each wrapped function reports a file it cannot open.
enum class Loader { LoadFile, DoFile, LoadFileOfLua };

// In the registry: the paths in order, and each path as a key.
const char kLoadedKey[] = "gridhost.loadedFiles";

void Note(lua_State* L, int path) {
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadedKey);  // +1 table
    lua_pushvalue(L, path);                          // +1
    lua_rawget(L, -2);                               // -1, +1 seen?
    const bool seen = !lua_isnil(L, -1);
    lua_pop(L, 1);                                   // -1
    if (!seen) {
        lua_pushvalue(L, path);                                      // +1
        lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);  // -1
        lua_pushvalue(L, path);                                      // +1
        lua_pushboolean(L, 1);                                       // +1
        lua_rawset(L, -3);                                           // -2
    }
    lua_pop(L, 1);  // -1 table
}

// The function it stands for, called as itself: it runs in this call's
// frame, so its messages and the traceback read as before. Upvalue 1 is
// the original's first upvalue (LoadFile's Console), upvalue 2 the
// original, upvalue 3 its Loader.
int NoteAndLoad(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        Note(L, 1);
        if (RefuseUnlikeAFile(L, lua_tostring(L, 1))) {  // +1 message
            switch (static_cast<Loader>(lua_tointeger(L, lua_upvalueindex(3)))) {
            case Loader::LoadFile: return luaL_argerror(L, 1, lua_tostring(L, -1));
            case Loader::DoFile: return lua_error(L);
            case Loader::LoadFileOfLua:
                lua_pushnil(L);     // +1
                lua_insert(L, -2);  // nil, message
                return 2;
            }
        }
    }
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(2));
    return original(L);
}

void Wrap(lua_State* L, const char* name, Loader loader) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);  // +1 original
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);  // -1
        return;
    }
    if (lua_getupvalue(L, -1, 1) == nullptr) {  // +1 its upvalue
        lua_pushnil(L);                         // +1 or nil
    }
    lua_pushvalue(L, -2);                     // +1 original
    lua_pushinteger(L, static_cast<lua_Integer>(loader));  // +1
    lua_pushcclosure(L, NoteAndLoad, 3);      // -3, +1
    lua_setfield(L, LUA_GLOBALSINDEX, name);  // -1
    lua_pop(L, 1);                            // -1 original
}

// The searcher opens each file of package.path in turn to see whether it
// is there: before it does, the first one there that is no regular file
// (in the searcher's order, before the first regular file it could read)
// is an error, as a module that does not load is. Argument 1 is the name.
void RefuseModuleUnlikeAFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, LUA_ENVIRONINDEX, "path");  // +1 package.path
    const char* templates = lua_tostring(L, -1);
    if (templates == nullptr) {
        lua_pop(L, 1);  // -1
        return;
    }
    luaL_gsub(L, name, ".", LUA_DIRSEP);  // +1 the name as a path
    const char* asPath = lua_tostring(L, -1);
    while (*templates != '\0') {
        const char* end = std::strchr(templates, *LUA_PATHSEP);
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - templates) : std::strlen(templates);
        lua_pushlstring(L, templates, length);                                  // +1 template
        const char* candidate = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, asPath);  // +1
        lua_remove(L, -2);                                                      // -1 template
        if (RefuseUnlikeAFile(L, candidate)) {                                   // +1 message
            luaL_error(L, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s", name, candidate,
                       "not a regular file");
        }
        std::FILE* file = std::fopen(candidate, "r");  // a regular file: no wait
        lua_pop(L, 1);                                  // -1 candidate
        if (file != nullptr) {
            std::fclose(file);
            break;  // the searcher's, as it would find it
        }
        templates += length;
        if (*templates != '\0') {
            ++templates;
        }
    }
    lua_pop(L, 2);  // -2 the name as a path, package.path
}

// require's searcher of Lua files, called as itself in this frame (with its
// environment, the package table, where it reads package.path); a module
// found is noted by its chunk's name, "@" and the path.
int NoteAndSearch(lua_State* L) {
    RefuseModuleUnlikeAFile(L);
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    const int results = original(L);
    if (results == 1 && lua_isfunction(L, -1)) {
        lua_Debug chunk;
        lua_pushvalue(L, -1);          // +1
        lua_getinfo(L, ">S", &chunk);  // -1
        if (chunk.source != nullptr && chunk.source[0] == '@') {
            lua_pushstring(L, chunk.source + 1);  // +1 path
            Note(L, lua_gettop(L));
            lua_pop(L, 1);                        // -1
        }
    }
    return results;
}

void WrapSearcher(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "package");  // +1
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);  // -1
        return;
    }
    lua_getfield(L, -1, "loaders");  // +1
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 2);  // +1 the Lua files' searcher
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, -1);                  // +1 original
            lua_pushcclosure(L, NoteAndSearch, 1);  // -1, +1
            lua_getfenv(L, -2);                    // +1 its environment
            lua_setfenv(L, -2);                    // -1
            lua_rawseti(L, -3, 2);                 // -1
        }
        lua_pop(L, 1);  // -1 original
    }
    lua_pop(L, 2);  // -2 loaders, package
}

}  // namespace

void NoteLoadedFiles(lua_State* L) {
    lua_newtable(L);                                 // +1
    lua_setfield(L, LUA_REGISTRYINDEX, kLoadedKey);  // -1
    Wrap(L, "LoadFile", Loader::LoadFile);
    Wrap(L, "dofile", Loader::DoFile);
    Wrap(L, "loadfile", Loader::LoadFileOfLua);
    WrapSearcher(L);
}

bool RefuseUnlikeAFile(lua_State* L, const char* path) {
    struct stat info{};
    if (stat(path, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return false;
    }
    lua_pushfstring(L, "cannot open %s: not a regular file", path);
    return true;
}

std::vector<std::string> LoadedFiles(lua_State* L, std::size_t from) {
    std::vector<std::string> paths;
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadedKey);  // +1 table or nil
    if (lua_istable(L, -1)) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int i = static_cast<int>(from) + 1; i <= count; ++i) {
            lua_rawgeti(L, -1, i);  // +1
            paths.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);          // -1
        }
    }
    lua_pop(L, 1);  // -1
    return paths;
}
