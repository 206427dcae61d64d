#include "script/written_files.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pack/paths.h"
#include "platform/api/file_tree.h"

namespace {

// In the registry: the game's folder, and each path noted as a key.
const char kFolderKey[] = "gridhost.writtenFolder";
const char kNotedKey[] = "gridhost.writtenFiles";
const char kHeader[] = "gridhost noted the files written by the game in: ";
constexpr std::size_t kLongestPath = 4096;

enum class Call { Open = 1, Output, Rename };

// One line of the record: a path with its '\' and line breaks escaped.
std::string Escaped(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    return line;
}

std::string Unescaped(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i];
        } else {
            text += line[i];
        }
    }
    return text;
}

std::string Forward(std::string path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// FNV-1a: a record's file name from its folder.
std::string FolderKey(const std::string& folder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char hex[17];
    for (int i = 15; i >= 0; --i) {
        hex[i] = "0123456789abcdef"[hash & 15];
        hash >>= 4;
    }
    hex[16] = '\0';
    return hex;
}

// The path a game wrote, relative to its folder, into `relative`; false
// for one outside the folder or gone. Makes no Lua call.
bool RelativeToFolder(const char* folder, const char* given, char* relative, std::size_t size) {
    std::string real;
    if (!RealPath(JoinPath(folder, Forward(given)), real) || !IsInside(real, folder) || real == folder) {
        return false;
    }
    const std::string path = RelativePath(real, folder);
    if (path.size() >= size) {
        return false;
    }
    std::memcpy(relative, path.c_str(), path.size() + 1);
    return true;
}

// Adds the line of `relative` to the record of `folder`. Makes no Lua call.
void AddToRecord(const char* folder, const char* relative) {
    const std::string record = WrittenRecordPath(folder);
    std::string reason;
    if (record.empty() || !MakeFolders(ParentPath(record), reason, true)) {
        return;
    }
    std::string lines;
    if (KindOf(record) != EntryKind::File) {
        lines = kHeader + Escaped(folder) + "\n";
    }
    AppendToFile(record, lines + Escaped(relative) + "\n");
}

// Notes the string at `index`, if the game wrote a file of that name in
// its folder and it is not noted yet. No object with a destructor lives
// here: the table calls may raise for want of memory.
void Note(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) {
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kNotedKey);   // +1 {[path] = true}
    lua_getfield(L, LUA_REGISTRYINDEX, kFolderKey);  // +1
    const char* folder = lua_istable(L, -2) ? lua_tostring(L, -1) : nullptr;
    char relative[kLongestPath];
    if (folder != nullptr && RelativeToFolder(folder, lua_tostring(L, index), relative, sizeof relative)) {
        lua_getfield(L, -2, relative);  // +1 noted?
        const bool noted = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);  // -1
        if (!noted) {
            AddToRecord(folder, relative);
            lua_pushboolean(L, 1);          // +1
            lua_setfield(L, -3, relative);  // -1
        }
    }
    lua_pop(L, 2);  // -2
}

// The library function it stands for, called as itself in this frame (with
// the original's environment, where io keeps its files), then the note.
int NoteAndCall(lua_State* L) {
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    const Call call = static_cast<Call>(lua_tointeger(L, lua_upvalueindex(2)));
    const int arguments = lua_gettop(L);
    const int results = original(L);
    const int first = lua_gettop(L) - results + 1;
    if (results < 1 || arguments < 1) {
        return results;
    }
    if (call == Call::Open) {
        const char* mode = arguments >= 2 ? lua_tostring(L, 2) : nullptr;
        if (lua_isuserdata(L, first) && mode != nullptr && std::strpbrk(mode, "wa+") != nullptr) {
            Note(L, 1);
        }
    } else if (call == Call::Output) {
        Note(L, 1);
    } else if (arguments >= 2 && lua_toboolean(L, first)) {
        Note(L, 2);
    }
    return results;
}

void Wrap(lua_State* L, const char* table, const char* name, Call call) {
    lua_getfield(L, LUA_GLOBALSINDEX, table);  // +1
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);  // +1 original
    if (lua_iscfunction(L, -1)) {
        lua_pushvalue(L, -1);                            // +1
        lua_pushinteger(L, static_cast<int>(call));      // +1
        lua_pushcclosure(L, NoteAndCall, 2);             // -2, +1
        lua_getfenv(L, -2);                              // +1 the original's environment
        lua_setfenv(L, -2);                              // -1
        lua_setfield(L, -3, name);                       // -1
    }
    lua_pop(L, 2);  // -2
}

}  // namespace

std::string WrittenRecordPath(const std::string& folder) {
#if defined(_WIN32)
    const char* local = std::getenv("LOCALAPPDATA");
    if (local == nullptr || local[0] == '\0') {
        return "";
    }
    std::string state = Forward(local);
#else
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string state;
    if (xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else if (home != nullptr && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return "";
    }
#endif
    return NormalPath(state + "/gridhost/written/" + FolderKey(folder));
}

std::vector<std::string> ReadWrittenRecord(const std::string& folder) {
    std::vector<std::string> paths;
    std::string text;
    const std::string record = WrittenRecordPath(folder);
    if (record.empty() || !ReadRegularFile(record, text)) {
        return paths;
    }
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            // Another folder's record under the same key is none of ours.
            if (line != kHeader + Escaped(folder)) {
                return paths;
            }
            first = false;
        } else if (!line.empty() && std::find(paths.begin(), paths.end(), Unescaped(line)) == paths.end()) {
            paths.push_back(Unescaped(line));
        }
    }
    return paths;
}

namespace {

// The current folder's real path into `folder`. Makes no Lua call.
bool GameFolder(char* folder, std::size_t size) {
    std::string real;
    if (!RealPath(CurrentFolder(), real) || real.size() >= size) {
        return false;
    }
    std::memcpy(folder, real.c_str(), real.size() + 1);
    return true;
}

}  // namespace

void NoteWrittenFiles(lua_State* L) {
    char folder[kLongestPath];
    if (!GameFolder(folder, sizeof folder)) {
        return;
    }
    lua_pushstring(L, folder);                       // +1
    lua_setfield(L, LUA_REGISTRYINDEX, kFolderKey);  // -1
    lua_newtable(L);                                 // +1
    lua_setfield(L, LUA_REGISTRYINDEX, kNotedKey);   // -1
    Wrap(L, "io", "open", Call::Open);
    Wrap(L, "io", "output", Call::Output);
    Wrap(L, "os", "rename", Call::Rename);
}
