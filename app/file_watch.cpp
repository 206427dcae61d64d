#include "app/file_watch.h"

#include <algorithm>
#include <utility>

namespace {

// Between looks while nothing changes; and the short wait for a save to end.
constexpr std::chrono::milliseconds kLookEvery(100);
constexpr std::chrono::milliseconds kSettleAfter(40);
// Even where the system tells of changes, a look now and then: it may not
// hear of all (a folder on another machine's disk, say).
constexpr std::chrono::seconds kLookAnyway(2);

// The folder of `path`, as the system takes it.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

FileWatch::FileWatch(std::string folder)
    : saving(false),
      walking(false),
      next(Clock::now() + kLookEvery),
      lastLook(Clock::now()),
      walk(std::move(folder), [this](const std::string& entered) { changes.Watch(entered); }) {
    walk.Finish();
    for (const StampedFile& file : walk.Files()) {
        settled.push_back(file);
    }
    std::sort(settled.begin(), settled.end());
}

void FileWatch::Add(const std::string& path) {
    if (std::find(added.begin(), added.end(), path) != added.end()) {
        return;
    }
    changes.Watch(FolderOf(path));
    added.push_back(path);
    const StampedFile file(path, StampOf(path));
    settled.insert(std::upper_bound(settled.begin(), settled.end(), file), file);
    if (saving) {
        changing.insert(std::upper_bound(changing.begin(), changing.end(), file), file);
    }
}

bool FileWatch::Due() const {
    return walking || Clock::now() >= next;
}

bool FileWatch::Look() {
    walk.Restart();
    walk.Finish();
    walking = false;
    return Compare();
}

bool FileWatch::Poll(std::chrono::microseconds budget) {
    if (!walking) {
        const Clock::time_point now = Clock::now();
        if (now < next) {
            return false;
        }
        // Nothing changed since the last look, and no save under way: no
        // look needed.
        if (!saving && !changes.Take() && now < lastLook + kLookAnyway) {
            next = now + kLookEvery;
            return false;
        }
        walk.Restart();
        walking = true;
    }
    if (!walk.Step(budget)) {
        return false;
    }
    walking = false;
    return Compare();
}

bool FileWatch::Compare() {
    std::vector<StampedFile> now = walk.Files();
    for (const std::string& path : added) {
        now.emplace_back(path, StampOf(path));
    }
    std::sort(now.begin(), now.end());
    lastLook = Clock::now();
    if (saving && now == changing) {
        saving = false;
        settled = std::move(now);
        next = lastLook + kLookEvery;
        return true;
    }
    saving = now != settled;
    changing = std::move(now);
    next = lastLook + (saving ? kSettleAfter : kLookEvery);
    return false;
}

bool FileWatch::Wait(int milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Nothing else runs meanwhile: a look may be taken whole.
        if (Poll(std::chrono::microseconds::max())) {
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
