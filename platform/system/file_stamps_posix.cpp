#include "platform/api/file_stamps.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Deep enough for any game's folders; a link that loops ends here too.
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

void List(const std::string& folder, int depth, std::vector<StampedFile>& files) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        struct stat info{};
        if (stat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (depth < kMaxDepth) {
                List(path, depth + 1, files);
            }
        } else if (S_ISREG(info.st_mode) && EndsInLua(entry->d_name)) {
            files.emplace_back(path, StampOfStat(info));
        }
    }
    closedir(directory);
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        return FileStamp();
    }
    return StampOfStat(info);
}

void ListLuaFiles(const std::string& folder, std::vector<StampedFile>& files) {
    List(folder, 0, files);
}

void PauseMilliseconds(int milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}
