// Linux tells of changes through inotify: one watch per folder, on its
// entries' creation, removal, renaming, writing and attributes. A folder
// that cannot be watched (the user's limit of watches reached, say), a
// queue that overflowed or a watch lost leave the caller to look every
// time, as without inotify.
#include "platform/system/folder_changes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderChanges::FolderChanges() : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), blind(fd < 0) {}

FolderChanges::~FolderChanges() {
    if (fd >= 0) {
        close(fd);
    }
}

void FolderChanges::Watch(const std::string& folder) {
    if (blind || std::find(watched.begin(), watched.end(), folder) != watched.end()) {
        return;
    }
    if (inotify_add_watch(fd, folder.c_str(), kChanges | IN_ONLYDIR) < 0) {
        // Gone already is no reason to look every time; anything else is.
        blind = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    watched.push_back(folder);
}

bool FolderChanges::Take() {
    if (blind) {
        return true;
    }
    bool changed = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = read(fd, events, sizeof events);
        if (got <= 0) {
            break;
        }
        for (const char* at = events; at < events + got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0) {
                // Events lost, or a watch with its folder: watch it all again.
                watched.clear();
            }
            changed = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return changed;
}
