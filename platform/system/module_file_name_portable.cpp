// Where the system has no way to tell a program its own path, argv[0] does,
// as a shell finds a command: a name with a slash is a path from the
// directory the program was started in, one without is looked up on PATH.
// Links are resolved, as /proc/self/exe resolves them.
#include "platform/api/module_file_name.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Told once at the start, read for each new Lua state.
std::string programPath;

bool IsRunnableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Resolved(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return std::string();
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// The search path that execvp uses: PATH, or the system's default when it
// is unset; an empty entry is the current directory.
std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) {
        return path;
    }
    const std::size_t length = confstr(_CS_PATH, nullptr, 0);
    if (length == 0) {
        return std::string();
    }
    std::string standard(length, '\0');
    confstr(_CS_PATH, &standard[0], length);
    standard.resize(length - 1);
    return standard;
}

std::string FoundOnPath(const char* name) {
    const std::string path = SearchPath();
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string directory = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = directory + "/" + name;
        if (IsRunnableFile(candidate)) {
            return Resolved(candidate);
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace

void NoteProgramArgument(const char* argv0) {
    if (argv0 == nullptr || argv0[0] == '\0') {
        programPath.clear();
    } else if (std::strchr(argv0, '/') != nullptr) {
        programPath = Resolved(argv0);
    } else {
        programPath = FoundOnPath(argv0);
    }
}

DWORD GetModuleFileNameA(void*, char* fileName, DWORD size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t length = std::min<std::size_t>(programPath.size(), size - 1);
    std::memcpy(fileName, programPath.data(), length);
    fileName[length] = '\0';
    return static_cast<DWORD>(length);
}
