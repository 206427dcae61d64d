// Whether anything in the folders watched may have changed: where the
// system tells (inotify on Linux), --watch walks a game's files only when
// something there changed; elsewhere it cannot know and looks every time.
#pragma once

#include <string>
#include <vector>

class FolderChanges {
public:
    FolderChanges();
    // Watches no more.
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // From now on a change of `folder`'s entries (not below them) counts.
    void Watch(const std::string& folder);
    // Whether a change came since the last call: always true where the
    // system does not tell, or could not watch every folder asked.
    bool Take();

private:
    int fd;          // the system's watch, or -1
    bool blind;      // some folder is not watched: every call says yes
    std::vector<std::string> watched;
};
