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

void List(const std::string& folder, int depth, std::vector<StampedFile>& files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (found.cFileName[0] == '.') {
            continue;
        }
        const std::string path = folder + "\\" + found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (depth < kMaxDepth && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                List(path, depth + 1, files);
            }
        } else if (EndsInLua(found.cFileName)) {
            files.emplace_back(path, StampOfData(found.ftLastWriteTime, found.ftCreationTime,
                                                 found.nFileSizeHigh, found.nFileSizeLow));
        }
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0) {
        return FileStamp();
    }
    return StampOfData(data.ftLastWriteTime, data.ftCreationTime, data.nFileSizeHigh, data.nFileSizeLow);
}

void ListLuaFiles(const std::string& folder, std::vector<StampedFile>& files) {
    List(folder, 0, files);
}

void PauseMilliseconds(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}
