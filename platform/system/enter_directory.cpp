#include "platform/api/enter_directory.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <direct.h>
#define GRIDHOST_CHDIR _chdir
#else
#include <unistd.h>
#define GRIDHOST_CHDIR chdir
#endif

bool EnterDirectory(const std::string& path, std::string& reason) {
    if (GRIDHOST_CHDIR(path.c_str()) == 0) {
        return true;
    }
    reason = std::strerror(errno);
    return false;
}
