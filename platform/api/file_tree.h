// The files of a folder as the packer sees them: entries listed without
// following links, real paths, and bytes read only from regular files.
// POSIX (file_tree_posix.cpp) or Windows (file_tree_windows.cpp). Paths
// use '/' between names on both; Windows' own '\' is turned into '/'.
#pragma once

#include <string>
#include <vector>

enum class EntryKind { File, Folder, Link, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    // For Other: "a FIFO", "a device", "a socket" or "not a regular file".
    const char* what = "";
};

// The entries of `folder` but "." and "..", sorted by name; false when it
// cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// What `path` is, following links to the end (a link that leads nowhere is
// Other); `what` as in FolderEntry.
EntryKind KindOf(const std::string& path, const char** what = nullptr);

// The absolute path with every link resolved; false when `path` does not
// exist.
bool RealPath(const std::string& path, std::string& real);

// The bytes of a regular file, opened without following a link at its
// last name and without waiting on a FIFO; false for anything else.
bool ReadRegularFile(const std::string& path, std::string& bytes);

// Makes `path` and the folders on the way (mode 0700 with `personal`).
bool MakeFolders(const std::string& path, std::string& reason, bool personal = false);
// Writes `bytes` to `path`, replacing what was there.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason);
// Appends `bytes` to `path`, made if missing (only its owner may read it).
bool AppendToFile(const std::string& path, const std::string& bytes);

// The current directory, absolute; empty if it cannot be told.
std::string CurrentFolder();
