/*
 * Makes a uniquely named folder open to its owner alone; removals go by path and report no
 * failure.
 */
#include "platform/api/scratch_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool MakeScratchFolder(std::string& path, std::string& reason) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/') {
        pattern.pop_back();
    }
    pattern += "/gridhost-replay-XXXXXX";
    // Writes the name it chose over the X's, in `pattern` itself.
    if (mkdtemp(&pattern[0]) == nullptr) {
        reason = pattern + ": " + std::strerror(errno);
        return false;
    }
    path = pattern;
    return true;
}

void RemoveFileNow(const char* path) {
    unlink(path);
}

void RemoveFolderNow(const char* path) {
    // Takes only an empty folder, so its files must go first.
    rmdir(path);
}
