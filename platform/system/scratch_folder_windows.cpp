#include "platform/api/scratch_folder.h"

#include <windows.h>

#include <algorithm>

bool MakeScratchFolder(std::string& path, std::string& reason) {
    char temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length == 0 || length > MAX_PATH) {
        reason = "no temporary folder: Windows error " + std::to_string(GetLastError());
        return false;
    }
    std::string base(temporary, length);
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.back() != '/') {
        base += '/';
    }
    // A name no other run has: the process and the tick, counted on while
    // taken. The folder's own access list (the temporary folder's, which is
    // the user's) keeps it private.
    const unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = base + "gridhost-replay-" + std::to_string(seed + attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr) != FALSE) {
            path = candidate;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            reason = candidate + ": Windows error " + std::to_string(GetLastError());
            return false;
        }
    }
    reason = base + ": no free name for a scratch folder";
    return false;
}

void RemoveFileNow(const char* path) {
    DeleteFileA(path);
}

void RemoveFolderNow(const char* path) {
    RemoveDirectoryA(path);
}
