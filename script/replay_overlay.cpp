/*
 * Keeps what a replayed run writes through the wrapped Lua functions in numbered files of a
 * scratch folder, apart from the game's own files. Each wrapper copies the game's path into an
 * array, asks the overlay, and then calls the original on the copy or on the path as given, or
 * does the work itself. The shared state is `entries`, from a normalised path to a number: no
 * entry means the folder's file counts, 0 means the name is gone, and any other number names the
 * copy. The scratch folder is taken away by the destructor, at exit, or on a signal or control
 * event, whichever comes first.
 */
#include "script/replay_overlay.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "pack/paths.h"
#include "platform/api/file_tree.h"
#include "platform/api/scratch_folder.h"
#include "script/call_wrapping.h"

namespace {

// Size of the path arrays, terminator included, so the longest name the wrappers take is 4095
// bytes.
constexpr std::size_t kLongestPath = 4096;

// The overlay whose scratch folder a signal or control event takes away.
std::atomic<ReplayOverlay*> live{nullptr};

std::string Forward(std::string path) {
#if defined(_WIN32)
    // Only on Windows is a backslash a separator; elsewhere it is an ordinary character of a name
    // and has to stay.
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// Whether opening in this mode leaves the old bytes in place, so that Write must copy them first.
// "w" and "w+" empty the file, so they need no copy.
bool Keeps(const char* mode) {
    return std::strchr(mode, 'a') != nullptr || std::strchr(mode, 'r') != nullptr;
}

// Refuses a text that does not fit with its terminator, since a shortened path would name another
// file.
bool Fill(char* out, std::size_t size, const std::string& text) {
    if (text.size() >= size) {
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

// The current folder is taken once, here, and relative names are resolved against it from then on.
// An early return leaves `live` as it was and registers no cleanup.
ReplayOverlay::ReplayOverlay() : folder(NormalPath(Forward(CurrentFolder()))) {
    removal[0] = '\0';
    if (!MakeScratchFolder(scratch, problem)) {
        return;
    }
    // The 24 spare bytes hold what RemoveNow appends to the folder's path: a slash, at most 10
    // digits of an int, and the terminator.
    if (scratch.size() + 24 >= sizeof removal) {
        problem = scratch + ": too long a path for a scratch folder";
        RemoveFolderNow(scratch.c_str());
        return;
    }
    // The path is laid out in a plain array beforehand so that RemoveNow need not build strings
    // when a signal interrupts the program. It has to be complete before `live` makes the overlay
    // reachable from there.
    std::memcpy(removal, scratch.c_str(), scratch.size());
    removal[scratch.size()] = '/';
    removalLength = scratch.size() + 1;
    removal[removalLength] = '\0';
    removed.store(false);
    live.store(this);
    SetControlCleanup(RemoveReplayScratchNow);
    // The static makes the registration happen once per process, however many overlays are made;
    // the handler looks up `live` when it runs.
    static const bool removedAtExit = std::atexit(RemoveReplayScratchNow) == 0;
    (void)removedAtExit;
}

ReplayOverlay::~ReplayOverlay() {
    ReplayOverlay* self = this;
    // Clears `live` only if it still points at this overlay, so a newer one keeps its cleanup.
    live.compare_exchange_strong(self, nullptr);
    RemoveNow();
}

void ReplayOverlay::RemoveNow() {
    // The destructor, the exit handler and a signal may all come here; the exchange lets the first
    // one through and turns the others back.
    if (removed.exchange(true)) {
        return;
    }
    // Goes through every number given out, including those whose copy was since removed or
    // renamed, so it needs no look at `entries`, which a signal could find half changed.
    const int count = made.load();
    for (int number = 1; number <= count; ++number) {
        char digits[16];
        int length = 0;
        // Digits come out last first and are written back reversed: 12 gives '2', '1' and then
        // "12" after the slash.
        for (int rest = number; rest > 0; rest /= 10) {
            digits[length++] = static_cast<char>('0' + rest % 10);
        }
        for (int i = 0; i < length; ++i) {
            removal[removalLength + static_cast<std::size_t>(i)] = digits[length - 1 - i];
        }
        removal[removalLength + static_cast<std::size_t>(length)] = '\0';
        RemoveFileNow(removal);
    }
    // Ending the string at the slash turns the last file's path back into the folder's.
    removal[removalLength - 1] = '\0';
    RemoveFolderNow(removal);
}

void RemoveReplayScratchNow() {
    // Taking the pointer out in one step means a second call finds null and does nothing.
    ReplayOverlay* overlay = live.exchange(nullptr);
    if (overlay != nullptr) {
        overlay->RemoveNow();
    }
}

std::string ReplayOverlay::Key(const char* given) const {
    // Spellings that resolve to the same path must give the same key, or a file written under one
    // would not be found under another.
    std::string key = JoinPath(folder, Forward(given));
#if defined(_WIN32)
    // One file by any spelling of its name.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
#endif
    return key;
}

std::string ReplayOverlay::CopyPath(int number) const {
    return scratch + "/" + std::to_string(number);
}

bool ReplayOverlay::CopyOut(const char* given, int number) const {
    std::FILE* in = std::fopen(given, "rb");
    if (in == nullptr) {
        return false;
    }
    std::FILE* out = std::fopen(CopyPath(number).c_str(), "wb");
    bool fine = out != nullptr;
    char buffer[1 << 14];
    std::size_t got = 0;
    while (fine && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        // A short write, on a full disk for instance, ends the loop and makes the copy fail.
        fine = std::fwrite(buffer, 1, got, out) == got;
    }
    fine = fine && std::ferror(in) == 0;
    std::fclose(in);
    if (out != nullptr) {
        // fclose comes first in the condition so that it runs even after a failure. Its result
        // counts because buffered bytes may reach the disk only then.
        fine = std::fclose(out) == 0 && fine;
    }
    return fine;
}

// Removes the copy's file but leaves the entry with its old number; the caller must overwrite it.
void ReplayOverlay::Forget(const std::string& key) {
    const auto entry = entries.find(key);
    if (entry != entries.end() && entry->second != 0) {
        RemoveFileNow(CopyPath(entry->second).c_str());
    }
}

// `copy` is filled only when the answer is Copy. A copy's path too long for the array is answered
// as Gone.
ReplayOverlay::Place ReplayOverlay::Where(const char* given, char* copy, std::size_t size) const {
    const auto entry = entries.find(Key(given));
    if (entry == entries.end()) {
        return Place::Folder;
    }
    if (entry->second == 0 || !Fill(copy, size, CopyPath(entry->second))) {
        return Place::Gone;
    }
    return Place::Copy;
}

std::string ReplayOverlay::ReadPath(const char* given) const {
    char copy[kLongestPath];
    switch (Where(given, copy, sizeof copy)) {
    case Place::Folder:
        return given;
    case Place::Copy:
        return copy;
    case Place::Gone:
        break;
    }
    // The empty path tells the caller that the run has removed the file; NoteFileRead then opens
    // nothing and records it as absent.
    return "";
}

// Finds or makes the copy that the original is then to open with the same mode. Returns 0 with the
// path in `copy`, or an errno value with `entries` unchanged.
int ReplayOverlay::Write(const char* given, const char* mode, char* copy, std::size_t size) {
    if (given[0] == '\0') {
        return ENOENT;  // no name is no file, not the game's folder
    }
    const std::string key = Key(given);
    const auto entry = entries.find(key);
    if (entry != entries.end() && entry->second != 0) {
        // A copy that exists is used again whatever the mode; emptying it for "w" is left to the
        // original's own open.
        return Fill(copy, size, CopyPath(entry->second)) ? 0 : ENAMETOOLONG;
    }
    const bool gone = entry != entries.end();
    // For a name the run removed, the folder may still hold the file, so KindOf is not asked: "w"
    // then starts a new copy, and "r+" fails with ENOENT.
    const EntryKind kind = gone ? EntryKind::Other : KindOf(given);
    if (kind == EntryKind::Folder) {
        return EISDIR;
    }
    const bool present = kind == EntryKind::File;
    // "r+" opens only what is there; "w" and "a" make it, in a folder that is.
    if (!present && (std::strchr(mode, 'r') != nullptr || KindOf(ParentPath(key)) != EntryKind::Folder)) {
        return ENOENT;
    }
    const int number = numbered + 1;
    if (!Fill(copy, size, CopyPath(number))) {
        return ENAMETOOLONG;
    }
    // Old contents are copied only where the mode keeps them. If that fails, the partial copy goes
    // and `numbered` stays, so the next copy takes the same number.
    if (present && Keeps(mode) && !CopyOut(given, number)) {
        RemoveFileNow(copy);
        return EACCES;
    }
    numbered = number;
    // Counted before the original creates the file, so that a cleanup coming in between covers it.
    made.store(number);
    entries[key] = number;
    return 0;
}

// Hides a file of the folder by an entry of 0 and leaves the file itself alone. With an entry of
// 3, scratch file 3 is deleted and the entry becomes 0, so a second removal gives ENOENT.
int ReplayOverlay::Remove(const char* given) {
    if (given[0] == '\0') {
        return ENOENT;
    }
    const std::string key = Key(given);
    const auto entry = entries.find(key);
    if (entry != entries.end()) {
        if (entry->second == 0) {
            return ENOENT;
        }
        // The copy itself goes, or fails to as the file would have (on
        // Windows, one the game holds open).
        if (std::remove(CopyPath(entry->second).c_str()) != 0) {
            return errno;
        }
        entry->second = 0;
        return 0;
    }
    switch (KindOf(given)) {
    case EntryKind::File:
        entries[key] = 0;
        return 0;
    case EntryKind::Folder:
        // Folders are not copied: the run's folders stay as they are.
        return EACCES;
    default:
        return ENOENT;
    }
}

// Gives the target a fresh number and marks the source gone. With the source at 2, the target at 1
// and `numbered` 2, file 2 is renamed to 3, file 1 is deleted, the target's entry becomes 3 and
// the source's 0.
int ReplayOverlay::Rename(const char* from, const char* to) {
    if (from[0] == '\0' || to[0] == '\0') {
        return ENOENT;
    }
    const std::string source = Key(from);
    const std::string target = Key(to);
    const auto entry = entries.find(source);
    const bool written = entry != entries.end() && entry->second != 0;
    // Without a copy, the source must be a file of the folder that the run has not touched; an
    // entry of 0 means it is gone.
    if (!written && (entry != entries.end() || KindOf(from) != EntryKind::File)) {
        return entry == entries.end() && KindOf(from) == EntryKind::Folder ? EACCES : ENOENT;
    }
    if (KindOf(ParentPath(target)) != EntryKind::Folder) {
        return ENOENT;
    }
    const auto was = entries.find(target);
    // An entry outranks the folder: a target the run removed counts as absent even if the folder
    // still has it.
    const bool targetThere = was != entries.end() ? was->second != 0 : KindOf(to) != EntryKind::Other;
    if (targetThere && was == entries.end() && KindOf(to) == EntryKind::Folder) {
        return EISDIR;
    }
#if defined(_WIN32)
    // Windows renames onto no file that exists.
    if (targetThere) {
        return EEXIST;
    }
#endif
    // Must return before the entries change: with one key for both names, the last assignment
    // below would mark the file as gone.
    if (source == target) {
        return 0;
    }
    // A copy of its own for the new name: the one written renamed (which
    // fails as the file's rename would have, on Windows for one the game
    // holds open), or the folder's file copied.
    const int number = numbered + 1;
    // Raised before the file exists so that an interrupting cleanup covers it. If the step fails,
    // `numbered` stays behind and the number is used again.
    made.store(number);
    if (written && std::rename(CopyPath(entry->second).c_str(), CopyPath(number).c_str()) != 0) {
        return errno;
    }
    if (!written && !CopyOut(from, number)) {
        RemoveFileNow(CopyPath(number).c_str());
        return EACCES;
    }
    numbered = number;
    // Has to come before the target's entry is overwritten, since the old copy's number is read
    // from it.
    Forget(target);
    entries[target] = number;
    entries[source] = 0;
    return 0;
}

namespace {

// Each wrapper's one extra (see call_wrapping.h) is the overlay; each
// passes itself as `self`. None holds an object with a destructor where
// Lua may raise: the paths live in arrays.
ReplayOverlay* OverlayOf(lua_State* L, lua_CFunction self) {
    return static_cast<ReplayOverlay*>(lua_touserdata(L, ExtraIndex(L, self, 1, 1)));
}

int Original(lua_State* L, lua_CFunction self) {
    return CallOriginal(L, self, 1);
}

// The library's failure, as io.open, os.remove and os.rename give it.
int PushFailure(lua_State* L, const char* name, int error) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", name, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

// Argument 1's name, copied: the argument itself may be replaced.
bool NameAt(lua_State* L, int index, char* name) {
    // A number passes too, as the library accepts one for a name; lua_tolstring turns it into a
    // string in its stack slot.
    if (!lua_isstring(L, index)) {
        return false;
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // Refuses a name that would not fit with its terminator, and one with a zero byte inside,
    // which C's file functions would cut short.
    if (length >= kLongestPath || std::strlen(text) != length) {
        return false;
    }
    std::memcpy(name, text, length + 1);
    return true;
}

// Calls the original on the copy in place of `name`; a failure is told
// with the name the game gave.
int OnCopy(lua_State* L, lua_CFunction self, const char* copy, const char* name) {
    lua_pushstring(L, copy);  // +1
    lua_replace(L, 1);        // -1
    const int results = Original(L, self);
    // Recognises the library's failure triple of nil, message and error number. Its message would
    // show the scratch path, so it is rebuilt from the number.
    if (results == 3 && lua_isnil(L, -3) && lua_isnumber(L, -1)) {
        const int error = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 3);
        return PushFailure(L, name, error);
    }
    return results;
}

int OverlaidOpen(lua_State* L) {
    char name[kLongestPath];
    const int modeType = lua_type(L, 2);
    if (!NameAt(L, 1, name) || (modeType != LUA_TNONE && modeType != LUA_TNIL && !lua_isstring(L, 2))) {
        return Original(L, OverlaidOpen);  // its own argument errors
    }
    const char* mode = modeType == LUA_TNONE || modeType == LUA_TNIL ? "r" : lua_tostring(L, 2);
    char copy[kLongestPath];
    // Any mode that can write has one of these characters, "r+b" by its plus; "r" and "rb" have
    // none and only look the file up.
    if (std::strpbrk(mode, "wa+") != nullptr) {
        const int error = OverlayOf(L, OverlaidOpen)->Write(name, mode, copy, sizeof copy);
        return error != 0 ? PushFailure(L, name, error) : OnCopy(L, OverlaidOpen, copy, name);
    }
    switch (OverlayOf(L, OverlaidOpen)->Where(name, copy, sizeof copy)) {
    case ReplayOverlay::Place::Copy:
        return OnCopy(L, OverlaidOpen, copy, name);
    case ReplayOverlay::Place::Gone:
        return PushFailure(L, name, ENOENT);
    case ReplayOverlay::Place::Folder:
        break;
    }
    return Original(L, OverlaidOpen);
}

// The library's word on a file it could not open for io.input, io.output
// or io.lines.
int RaiseFileError(lua_State* L, const char* name, int error) {
    lua_pushfstring(L, "%s: %s", name, std::strerror(error));
    // luaL_argerror does not return. The message stays on the stack, which keeps its text alive
    // for the call.
    return luaL_argerror(L, 1, lua_tostring(L, -1));
}

int OverlaidOutput(lua_State* L) {
    char name[kLongestPath];
    char copy[kLongestPath];
    // Without a name io.output returns the current file or takes a handle, and neither concerns
    // the overlay.
    if (lua_type(L, 1) != LUA_TSTRING || !NameAt(L, 1, name)) {
        return Original(L, OverlaidOutput);
    }
    // The mode is "w" because io.output opens a named file that way, emptying it.
    const int error = OverlayOf(L, OverlaidOutput)->Write(name, "w", copy, sizeof copy);
    return error != 0 ? RaiseFileError(L, name, error) : OnCopy(L, OverlaidOutput, copy, name);
}

// io.input and io.lines with a name.
int OverlaidReader(lua_State* L) {
    char name[kLongestPath];
    char copy[kLongestPath];
    if (lua_type(L, 1) != LUA_TSTRING || !NameAt(L, 1, name)) {
        return Original(L, OverlaidReader);
    }
    switch (OverlayOf(L, OverlaidReader)->Where(name, copy, sizeof copy)) {
    case ReplayOverlay::Place::Copy:
        return OnCopy(L, OverlaidReader, copy, name);
    case ReplayOverlay::Place::Gone:
        return RaiseFileError(L, name, ENOENT);
    case ReplayOverlay::Place::Folder:
        break;
    }
    return Original(L, OverlaidReader);
}

// luaL_loadfile of the copy of `name`, or of none, with the chunk named as
// the game named it, so that its errors read as they did: pushes the
// chunk or the message; returns the status.
int LoadCopy(lua_State* L, ReplayOverlay::Place place, const char* copy, const char* name) {
    // Whatever the outcome, exactly one value is left on the stack, which OverlaidLoader relies
    // on.
    std::FILE* file = place == ReplayOverlay::Place::Copy ? std::fopen(copy, "rb") : nullptr;
    if (file == nullptr) {
        lua_pushfstring(L, "cannot open %s: %s", name, std::strerror(place == ReplayOverlay::Place::Copy ? errno : ENOENT));
        return LUA_ERRFILE;
    }
    long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    // Closed before the allocation below: a memory error there is a longjmp and would leave the
    // file open.
    std::fclose(file);
    if (size < 0) {
        lua_pushfstring(L, "cannot read %s", name);
        return LUA_ERRFILE;
    }
    // A userdata serves as the buffer so that Lua frees it even when an error jumps out. The extra
    // byte keeps the size above zero for an empty file.
    char* bytes = static_cast<char*>(lua_newuserdata(L, static_cast<std::size_t>(size) + 1));  // +1
    file = std::fopen(copy, "rb");
    const std::size_t got = file != nullptr ? std::fread(bytes, 1, static_cast<std::size_t>(size), file) : 0;
    if (file != nullptr) {
        std::fclose(file);
    }
    // A first line of "#" (a Unix script's) is skipped, its line counted.
    std::size_t start = 0;
    if (got > 0 && bytes[0] == '#') {
        while (start < got && bytes[start] != '\n') {
            ++start;
        }
        // A precompiled chunk is recognised by its first byte, so here the newline must be skipped
        // as well.
        if (start + 1 < got && bytes[start + 1] == LUA_SIGNATURE[0]) {
            ++start;
        }
    }
    // Room for "@", a name of up to 4095 bytes and the terminator. The "@" tells Lua that the rest
    // is a file name.
    char chunk[kLongestPath + 1];
    chunk[0] = '@';
    std::memcpy(chunk + 1, name, std::strlen(name) + 1);
    const int status = luaL_loadbuffer(L, bytes + start, got - start, chunk);  // +1
    lua_remove(L, -2);  // -1 the bytes
    return status;
}

// Says how OverlaidLoader runs the chunk and reports failure; it travels as an integer in the
// wrapper's second extra.
enum class Loader { LoadFile = 1, DoFile, LoadFileOfLua };

// LoadFile, dofile and loadfile: of a file the run wrote or removed, as
// each does it.
int OverlaidLoader(lua_State* L) {
    const Loader loader = static_cast<Loader>(lua_tointeger(L, ExtraIndex(L, OverlaidLoader, 2, 2)));
    char name[kLongestPath];
    char copy[kLongestPath];
    ReplayOverlay* overlay = static_cast<ReplayOverlay*>(lua_touserdata(L, ExtraIndex(L, OverlaidLoader, 1, 2)));
    // Where is reached only after NameAt has filled `name`. An argument that is no string counts
    // as Folder, so the original deals with it, as for dofile without a name.
    const ReplayOverlay::Place place =
        lua_type(L, 1) == LUA_TSTRING && NameAt(L, 1, name) ? overlay->Where(name, copy, sizeof copy)
                                                             : ReplayOverlay::Place::Folder;
    if (place == ReplayOverlay::Place::Folder) {
        return CallOriginal(L, OverlaidLoader, 2);
    }
    const int before = lua_gettop(L);
    int status = LoadCopy(L, place, copy, name);  // +1 chunk or message
    switch (loader) {
    case Loader::LoadFile:
        if (status == 0) {
            // Run protected, so that an error inside the file is raised again as an argument
            // error, like a failure to load.
            status = lua_pcall(L, 0, 0, 0);  // -1, +1 message on failure
        }
        return status != 0 ? luaL_argerror(L, 1, lua_tostring(L, -1)) : 0;
    case Loader::DoFile:
        if (status != 0) {
            return lua_error(L);
        }
        // Unprotected, so the file's error reaches the caller as raised. With 1 argument, `before`
        // is 1; if the chunk returns 2 values, the top is 3 and 2 are returned.
        lua_call(L, 0, LUA_MULTRET);
        return lua_gettop(L) - before;
    case Loader::LoadFileOfLua:
        break;
    }
    if (status == 0) {
        return 1;
    }
    lua_pushnil(L);    // +1
    lua_insert(L, -2);  // nil, message
    return 2;
}

int OverlaidRemove(lua_State* L) {
    char name[kLongestPath];
    if (!NameAt(L, 1, name)) {
        return Original(L, OverlaidRemove);
    }
    // The overlay does all the work here; the original runs only for an argument that NameAt
    // refuses.
    const int error = OverlayOf(L, OverlaidRemove)->Remove(name);
    if (error != 0) {
        return PushFailure(L, name, error);
    }
    lua_pushboolean(L, 1);
    return 1;
}

int OverlaidRename(lua_State* L) {
    char from[kLongestPath];
    char to[kLongestPath];
    if (!NameAt(L, 1, from) || !NameAt(L, 2, to)) {
        return Original(L, OverlaidRename);
    }
    const int error = OverlayOf(L, OverlaidRename)->Rename(from, to);
    if (error != 0) {
        // The failure carries the first name only, as os.rename reports it.
        return PushFailure(L, from, error);
    }
    lua_pushboolean(L, 1);
    return 1;
}

// `table` is an absolute index or the globals' pseudo-index.
void WrapField(lua_State* L, int table, const char* name, lua_CFunction wrapper, ReplayOverlay* overlay) {
    lua_getfield(L, table, name);  // +1
    // A field that is missing or not a C function stays as it is.
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, overlay);  // +1
    WrapCall(L, wrapper, 1);            // -1
    lua_setfield(L, table, name);       // -1
}

void WrapLoader(lua_State* L, const char* name, Loader loader, ReplayOverlay* overlay) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);  // +1
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The order of these two pushes fixes the numbers OverlaidLoader reads them by: overlay 1,
    // loader 2.
    lua_pushlightuserdata(L, overlay);                // +1
    lua_pushinteger(L, static_cast<int>(loader));     // +1
    WrapCall(L, OverlaidLoader, 2);                   // -2
    lua_setfield(L, LUA_GLOBALSINDEX, name);          // -1
}

void WrapLibrary(lua_State* L, const char* library, const char* names[], lua_CFunction wrappers[], int count,
                 ReplayOverlay* overlay) {
    lua_getfield(L, LUA_GLOBALSINDEX, library);  // +1
    if (lua_istable(L, -1)) {
        // Made absolute because WrapField pushes values while it uses the index; -1 would soon
        // mean another slot.
        const int table = lua_gettop(L);
        for (int i = 0; i < count; ++i) {
            WrapField(L, table, names[i], wrappers[i], overlay);
        }
    }
    lua_pop(L, 1);  // -1
}

}  // namespace

// The wrappers hold a bare pointer, so the overlay must outlive their use. Run before
// WrapFileReads, this leaves the noting wrappers outermost, where they see the game's names; the
// other way round they would be handed the copies' paths.
void OverlayWrites(lua_State* L, ReplayOverlay* overlay) {
    const char* io[] = {"open", "output", "input", "lines"};
    lua_CFunction ioWrappers[] = {OverlaidOpen, OverlaidOutput, OverlaidReader, OverlaidReader};
    WrapLibrary(L, "io", io, ioWrappers, 4, overlay);
    const char* os[] = {"remove", "rename"};
    lua_CFunction osWrappers[] = {OverlaidRemove, OverlaidRename};
    WrapLibrary(L, "os", os, osWrappers, 2, overlay);
    WrapLoader(L, "LoadFile", Loader::LoadFile, overlay);
    WrapLoader(L, "dofile", Loader::DoFile, overlay);
    WrapLoader(L, "loadfile", Loader::LoadFileOfLua, overlay);
}
