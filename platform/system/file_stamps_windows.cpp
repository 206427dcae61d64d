#include "platform/api/file_stamps.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr int kMaxDepth = 8;

bool EndsInLua(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 4 && _stricmp(name + length - 4, ".lua") == 0;
}

std::int64_t Join(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Windows keeps no inode at hand here; the creation time tells a file put
// in place by a rename from the one it replaced.
FileStamp StampOfData(const FILETIME& written, const FILETIME& created, DWORD sizeHigh, DWORD sizeLow) {
    FileStamp stamp;
    stamp.modified = Join(written.dwHighDateTime, written.dwLowDateTime);
    stamp.size = Join(sizeHigh, sizeLow);
    stamp.identity = static_cast<std::uint64_t>(Join(created.dwHighDateTime, created.dwLowDateTime));
    return stamp;
}

}  // namespace

// Links and junctions (reparse points) are not followed, so no folder is
// met twice.
struct LuaFileWalk::Walker {
    ~Walker() { Close(); }
    void Close() {
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            search = INVALID_HANDLE_VALUE;
        }
    }

    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA found{};  // its entry not yet looked at
};

LuaFileWalk::LuaFileWalk(std::string folder, std::function<void(const std::string&)> entered)
    : folder(std::move(folder)), entered(std::move(entered)), reading{}, walker(std::make_unique<Walker>()) {
    Restart();
}

LuaFileWalk::~LuaFileWalk() = default;

void LuaFileWalk::Restart() {
    walker->Close();
    waiting.assign(1, Folder{folder, 0});
    files.clear();
}

void LuaFileWalk::OpenFolder() {
    walker->search = FindFirstFileA((reading.path + "\\*").c_str(), &walker->found);
}

bool LuaFileWalk::ReadEntry() {
    Walker& w = *walker;
    if (w.search == INVALID_HANDLE_VALUE) {
        return false;
    }
    const WIN32_FIND_DATAA found = w.found;
    if (FindNextFileA(w.search, &w.found) == 0) {
        w.Close();
    }
    if (found.cFileName[0] == '.') {
        return true;
    }
    const std::string path = reading.path + "\\" + found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (reading.depth < kMaxDepth && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            waiting.push_back(Folder{path, reading.depth + 1});
        }
    } else if (EndsInLua(found.cFileName)) {
        files.emplace_back(path, StampOfData(found.ftLastWriteTime, found.ftCreationTime,
                                             found.nFileSizeHigh, found.nFileSizeLow));
    }
    return true;
}

FileStamp StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0) {
        return FileStamp();
    }
    return StampOfData(data.ftLastWriteTime, data.ftCreationTime, data.nFileSizeHigh, data.nFileSizeLow);
}

void PauseMilliseconds(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}
