#include "platform/api/file_stamps.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Deep enough for any game's folders.
constexpr int kMaxDepth = 8;

bool EndsInLua(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, ".lua") == 0;
}

FileStamp StampOfStat(const struct stat& info) {
    FileStamp stamp;
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.identity = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

}  // namespace

struct LuaFileWalk::Walker {
    using Identity = std::pair<dev_t, ino_t>;

    ~Walker() { Close(); }
    void Close() {
        if (open != nullptr) {
            closedir(open);
            open = nullptr;
        }
    }
    // Whether the folder `info` describes is met for the first time.
    bool FirstMeeting(const struct stat& info) {
        const Identity identity(info.st_dev, info.st_ino);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
            return false;
        }
        seen.push_back(identity);
        return true;
    }

    std::vector<Identity> seen;  // every folder met
    DIR* open = nullptr;
};

LuaFileWalk::LuaFileWalk(std::string folder, std::function<void(const std::string&)> entered)
    : folder(std::move(folder)), entered(std::move(entered)), reading{}, walker(std::make_unique<Walker>()) {
    Restart();
}

LuaFileWalk::~LuaFileWalk() = default;

void LuaFileWalk::Restart() {
    walker->Close();
    walker->seen.clear();
    waiting.clear();
    files.clear();
    struct stat info{};
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        walker->FirstMeeting(info);
        waiting.push_back(Folder{folder, 0});
    }
}

void LuaFileWalk::OpenFolder() {
    walker->open = opendir(reading.path.c_str());
}

bool LuaFileWalk::ReadEntry() {
    Walker& w = *walker;
    const dirent* entry = w.open != nullptr ? readdir(w.open) : nullptr;
    if (entry == nullptr) {
        w.Close();
        return false;
    }
    if (entry->d_name[0] == '.') {
        return true;
    }
    const std::string path = reading.path + "/" + entry->d_name;
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        // A link back up, or a second way to a folder: walked once.
        if (reading.depth < kMaxDepth && w.FirstMeeting(info)) {
            waiting.push_back(Folder{path, reading.depth + 1});
        }
    } else if (S_ISREG(info.st_mode) && EndsInLua(entry->d_name)) {
        files.emplace_back(path, StampOfStat(info));
    }
    return true;
}

FileStamp StampOf(const std::string& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        return FileStamp();
    }
    return StampOfStat(info);
}

void PauseMilliseconds(int milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}
