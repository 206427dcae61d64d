// Elsewhere the output goes into a temporary file, removed from its folder
// as soon as it is made: the open descriptor is then its only way in.
#include "platform/system/kept_output_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int OpenKeptOutputFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    path += "/gridhost-stdout-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0) {
        return -1;
    }
    unlink(path.c_str());
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseKeptOutput(int, off_t) {}
