#include "app/file_watch.h"

#include <algorithm>
#include <utility>

namespace {

// Between looks while nothing changes; and the short wait for a save to end.
constexpr std::chrono::milliseconds kLookEvery(100);
constexpr std::chrono::milliseconds kSettleAfter(40);

}  // namespace

FileWatch::FileWatch(std::string folder)
    : folder(std::move(folder)), saving(false), next(Clock::now() + kLookEvery) {
    settled = Take();
}

void FileWatch::Add(const std::string& path) {
    if (std::find(added.begin(), added.end(), path) != added.end()) {
        return;
    }
    added.push_back(path);
    const StampedFile file(path, StampOf(path));
    settled.insert(std::upper_bound(settled.begin(), settled.end(), file), file);
    if (saving) {
        changing.insert(std::upper_bound(changing.begin(), changing.end(), file), file);
    }
}

bool FileWatch::Due() const {
    return Clock::now() >= next;
}

bool FileWatch::Look() {
    std::vector<StampedFile> now = Take();
    if (saving && now == changing) {
        saving = false;
        settled = std::move(now);
        next = Clock::now() + kLookEvery;
        return true;
    }
    saving = now != settled;
    changing = std::move(now);
    next = Clock::now() + (saving ? kSettleAfter : kLookEvery);
    return false;
}

bool FileWatch::Wait(int milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (Poll()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return false;
        }
        const Clock::time_point until = std::min(end, next);
        PauseMilliseconds(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
    }
}

std::vector<StampedFile> FileWatch::Take() const {
    std::vector<StampedFile> files;
    ListLuaFiles(folder, files);
    for (const std::string& path : added) {
        files.emplace_back(path, StampOf(path));
    }
    std::sort(files.begin(), files.end());
    return files;
}
