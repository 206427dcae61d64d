/*
 * Lists, classifies, resolves, reads and writes files through POSIX calls. Failures come back as
 * false, or as an empty string from CurrentFolder, and the calls that take a `reason` fill it with
 * the path and the system's error text. Listing looks at an entry itself, while KindOf follows
 * links to their target. Both writers share WriteAllTo, which carries on after partial writes.
 */
#include "platform/api/file_tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `what` may be null; otherwise it receives a string literal, which nobody frees. FIFOs, devices
// and sockets are all Other and differ just in this text.
EntryKind KindOfMode(mode_t mode, const char** what) {
    const char* name = "not a regular file";
    EntryKind kind = EntryKind::Other;
    if (S_ISREG(mode)) {
        kind = EntryKind::File;
        name = "";
    } else if (S_ISDIR(mode)) {
        kind = EntryKind::Folder;
        name = "a folder";
    } else if (S_ISLNK(mode)) {
        kind = EntryKind::Link;
        name = "a link";
    } else if (S_ISFIFO(mode)) {
        name = "a FIFO";
    } else if (S_ISCHR(mode) || S_ISBLK(mode)) {
        name = "a device";
    } else if (S_ISSOCK(mode)) {
        name = "a socket";
    }
    if (what != nullptr) {
        *what = name;
    }
    return kind;
}

}  // namespace

// Appends to `entries` without clearing it, then sorts the whole vector by name, since readdir
// promises no order.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* found = readdir(directory)) {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        FolderEntry entry;
        entry.name = found->d_name;
        struct stat info {};
        // lstat does not follow a link, so the link is listed as one even when its target is
        // missing.
        if (lstat((folder + "/" + entry.name).c_str(), &info) == 0) {
            entry.kind = KindOfMode(info.st_mode, &entry.what);
        } else {
            entry.what = "gone while it was listed";
        }
        entries.push_back(entry);
    }
    closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

EntryKind KindOf(const std::string& path, const char** what) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (what != nullptr) {
            *what = "no such file";
        }
        return EntryKind::Other;
    }
    return KindOfMode(info.st_mode, what);
}

bool RealPath(const std::string& path, std::string& real) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return false;
    }
    real = resolved;
    // realpath allocated the buffer, as it was given null, so it is freed here once copied.
    std::free(resolved);
    return true;
}

bool ReadRegularFile(const std::string& path, std::string& bytes) {
    // O_NOFOLLOW refuses a link as the last part of the path. O_NONBLOCK keeps the open from
    // hanging on a FIFO that has no writer, before the kind is known.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the file checked is the file read.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    char chunk[65536];
    while (ok) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return ok;
}

bool MakeFolders(const std::string& path, std::string& reason, bool personal) {
    const mode_t mode = personal ? 0700 : 0777;
    // Tries each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 passes over a
    // leading slash, and the last round, at npos, takes the whole path.
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        // EEXIST is accepted below because another process may make the folder between stat and
        // mkdir.
        struct stat info {};
        if (!part.empty() && stat(part.c_str(), &info) != 0 && mkdir(part.c_str(), mode) != 0 &&
            errno != EEXIST) {
            reason = part + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

namespace {

bool WriteAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written counts as failure, or the loop might never end.
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool ok = fd >= 0 && WriteAllTo(fd, bytes);
    if (!ok) {
        // Taken before close, which could change errno.
        reason = path + ": " + std::strerror(errno);
    }
    if (fd >= 0 && close(fd) != 0 && ok) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    return ok;
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool ok = WriteAllTo(fd, bytes);
    // close stands first so that it runs even when the write failed.
    return close(fd) == 0 && ok;
}

std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}
