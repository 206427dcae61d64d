#include "script/module_paths.h"

#include <lua.hpp>

#include <cstring>

#include "platform/api/module_file_name.h"

namespace {

// Replaces "!" in package[field] by `directory`.
void ReplaceExecDir(lua_State* L, const char* field, const char* directory) {
    lua_getfield(L, -1, field);                                   // +1 path
    const char* path = lua_tostring(L, -1);
    if (path != nullptr) {
        luaL_gsub(L, path, LUA_EXECDIR, directory);               // +1 new path
        lua_setfield(L, -3, field);                               // -1
    }
    lua_pop(L, 1);                                                // -1 path
}

}  // namespace

void SetModulePathsBesideExecutable(lua_State* L) {
    char file[4096];
    const DWORD length = GetModuleFileNameA(nullptr, file, sizeof file);
    if (length == 0 || length >= sizeof file) {
        return;  // leave the paths as they are, as the library does on Windows
    }
    char* lastSlash = std::strrchr(file, '/');
    if (lastSlash == nullptr) {
        return;
    }
    *lastSlash = '\0';
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);           // +1 package
    if (lua_istable(L, -1)) {
        ReplaceExecDir(L, "path", file);
        ReplaceExecDir(L, "cpath", file);
    }
    lua_pop(L, 1);                                                // -1 package
}
