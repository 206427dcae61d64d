// What the system says about files, for noticing saves: each file's stamp
// (identity, size and time of the last change), a walk over a folder's Lua
// files, and a pause. POSIX (file_stamps_posix.cpp) or Windows
// (file_stamps_windows.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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

// A walk over every file under a folder (its subfolders too, but for those
// whose names begin with a dot) whose name ends in ".lua", found as
// "folder/name" with its stamp, in no particular order. Each folder is
// walked once however many links lead to it, so links that loop end at
// once. The walk goes a slice at a time, so that a folder of many files
// never holds up the caller for long.
class LuaFileWalk {
public:
    // `entered`, if given, hears of each folder just before the walk reads
    // it (for a watch on its changes).
    explicit LuaFileWalk(std::string folder, std::function<void(const std::string&)> entered = nullptr);
    ~LuaFileWalk();
    LuaFileWalk(const LuaFileWalk&) = delete;
    LuaFileWalk& operator=(const LuaFileWalk&) = delete;

    // From the beginning again.
    void Restart();
    // Walks on for about `budget` at most, one entry at least; true once
    // the walk is done.
    bool Step(std::chrono::microseconds budget) {
        using Clock = std::chrono::steady_clock;
        const bool bounded = budget != std::chrono::microseconds::max();
        const Clock::time_point end = bounded ? Clock::now() + budget : Clock::time_point::max();
        for (bool first = true;; first = false) {
            if (!first && bounded && Clock::now() >= end) {
                return false;
            }
            if (!ReadEntry() && !OpenNextFolder()) {
                return true;
            }
        }
    }
    // Whole, without a limit.
    void Finish() {
        while (!Step(std::chrono::microseconds::max())) {
        }
    }
    // What the walk has found so far: all of it once done.
    const std::vector<StampedFile>& Files() const { return files; }

private:
    struct Folder {
        std::string path;
        int depth;
    };
    struct Walker;  // the system's handle of the folder being read

    // The system's part. Takes the next entry of the folder being read, if
    // one is: false when none is open, or it just ended.
    bool ReadEntry();
    // Opens `reading`.
    void OpenFolder();
    // Opens the next folder met and not yet read: false when none waits.
    bool OpenNextFolder() {
        if (waiting.empty()) {
            return false;
        }
        reading = waiting.back();
        waiting.pop_back();
        if (entered) {
            entered(reading.path);
        }
        OpenFolder();
        return true;
    }

    std::string folder;
    std::function<void(const std::string&)> entered;
    std::vector<StampedFile> files;
    std::vector<Folder> waiting;  // met, not read yet
    Folder reading;               // the one being read
    std::unique_ptr<Walker> walker;
};

void PauseMilliseconds(int milliseconds);
