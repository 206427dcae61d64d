// What the system says about files, for noticing saves: each file's stamp
// (identity, size and time of the last change), a folder's Lua files, and a
// pause. POSIX (file_stamps_posix.cpp) or Windows (file_stamps_windows.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Two stamps of one path differ after every save, in place or by renaming
// a new file over it; a path that does not exist has the empty stamp.
struct FileStamp {
    std::int64_t modified = -1;
    std::int64_t size = -1;
    std::uint64_t identity = 0;

    bool operator==(const FileStamp& other) const {
        return modified == other.modified && size == other.size && identity == other.identity;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
    bool operator<(const FileStamp& other) const {
        if (modified != other.modified) {
            return modified < other.modified;
        }
        return size != other.size ? size < other.size : identity < other.identity;
    }
};

using StampedFile = std::pair<std::string, FileStamp>;

FileStamp StampOf(const std::string& path);

// Appends every file under `folder` (its subfolders too, but for those whose
// names begin with a dot) whose name ends in ".lua", as "folder/name", with
// its stamp, in no particular order.
void ListLuaFiles(const std::string& folder, std::vector<StampedFile>& files);

void PauseMilliseconds(int milliseconds);
