/*
 * Does the file work through the Windows calls: listing, classifying, resolving, reading and
 * writing. RealPath and CurrentFolder hand out paths with forward slashes, and KindOf builds on
 * RealPath to look at a link's target. Failures come back as false or an empty string, with the
 * Windows error number in `reason` where there is one. Both writers go through WriteAllTo.
 */
#include "platform/api/file_tree.h"

#include <windows.h>

#include <algorithm>

namespace {

std::string Forward(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Call it straight after the failure, before another Windows call replaces the last error. The
// result reads like "a.txt: Windows error 2".
std::string Reason(const std::string& path) {
    return path + ": Windows error " + std::to_string(GetLastError());
}

EntryKind KindOfAttributes(DWORD attributes, const char** what) {
    EntryKind kind = EntryKind::File;
    const char* name = "";
    // Tested first, because a link to a folder carries the directory bit as well.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        kind = EntryKind::Link;
        name = "a link";
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        kind = EntryKind::Folder;
        name = "a folder";
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        kind = EntryKind::Other;
        name = "a device";
    }
    if (what != nullptr) {
        *what = name;
    }
    return kind;
}

// The handle of what `path` names: of the link itself with `link`.
HANDLE Open(const std::string& path, bool link, DWORD access = GENERIC_READ) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder. Sharing everything lets
    // others read, write or delete the file meanwhile.
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                       nullptr);
}

bool WriteAllTo(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB a call, which fits a DWORD whatever the total: 2.5 MiB goes out as 1, 1
        // and 0.5 if each call writes its whole part.
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (WriteFile(file, bytes.data() + done, part, &wrote, nullptr) == 0 || wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    // FindFirstFileA has already filled `found`, so the body runs before the first FindNextFileA.
    // A `continue` jumps to the loop's condition and so still moves on.
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry entry;
        entry.name = name;
        entry.kind = KindOfAttributes(found.dwFileAttributes, &entry.what);
        entries.push_back(entry);
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

EntryKind KindOf(const std::string& path, const char** what) {
    std::string real;
    // GetFileAttributesA describes a link itself, so the path is resolved first.
    const DWORD attributes = RealPath(path, real) ? GetFileAttributesA(real.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (what != nullptr) {
            *what = "no such file";
        }
        return EntryKind::Other;
    }
    // The target is already resolved, so a reparse bit left on it must not make it a Link.
    return KindOfAttributes(attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT), what);
}

bool RealPath(const std::string& path, std::string& real) {
    // Access 0 asks for no right to the contents, which is enough to learn the final path.
    HANDLE file = Open(path, false, 0);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char buffer[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    CloseHandle(file);
    // When the buffer is too small, the call returns the size it needs, so a length this large
    // means nothing usable was written.
    if (length == 0 || length >= sizeof buffer) {
        return false;
    }
    real.assign(buffer, length);
    // Without the "\\?\" that marks a long path.
    if (real.rfind("\\\\?\\UNC\\", 0) == 0) {
        // The longer prefix is tested first because it also starts with the shorter one:
        // \\?\UNC\server\share becomes \\server\share, then //server/share.
        real = "\\\\" + real.substr(8);
    } else if (real.rfind("\\\\?\\", 0) == 0) {
        real = real.substr(4);
    }
    real = Forward(real);
    return true;
}

bool ReadRegularFile(const std::string& path, std::string& bytes) {
    // Opens a link itself instead of its target, so that the attribute check below sees the
    // reparse bit and refuses it.
    HANDLE file = Open(path, true);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) != 0 &&
              (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // The old contents go even if the check failed; after a read error, `bytes` holds what came
    // before it.
    bytes.clear();
    char chunk[65536];
    while (ok) {
        DWORD got = 0;
        if (ReadFile(file, chunk, sizeof chunk, &got, nullptr) == 0) {
            ok = false;
        } else if (got == 0) {
            // A successful read of no bytes is the end of the file.
            break;
        } else {
            bytes.append(chunk, got);
        }
    }
    CloseHandle(file);
    return ok;
}

// The third argument has no effect here, and the path is split at forward slashes alone.
bool MakeFolders(const std::string& path, std::string& reason, bool) {
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        // "C:/a" gives "C:" first, which is a drive and not a folder to create.
        const bool drive = part.size() == 2 && part[1] == ':';
        if (!part.empty() && !drive && GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES &&
            CreateDirectoryA(part.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
            reason = Reason(part);
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    // Share mode 0 keeps others from opening the file during the write; CREATE_ALWAYS empties an
    // existing one.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = Reason(path);
        return false;
    }
    const bool ok = WriteAllTo(file, bytes);
    if (!ok) {
        // Read before CloseHandle, which could replace the last error.
        reason = Reason(path);
    }
    return CloseHandle(file) != 0 && ok;
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
    // FILE_APPEND_DATA without the general write right sends the writes to the end of the file.
    // Others may read meanwhile, but not write.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = WriteAllTo(file, bytes);
    return CloseHandle(file) != 0 && ok;
}

std::string CurrentFolder() {
    char buffer[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    // A length of the buffer's size or more is the size needed, not a path, so the answer is
    // empty.
    return length == 0 || length >= sizeof buffer ? std::string() : Forward(std::string(buffer, length));
}
