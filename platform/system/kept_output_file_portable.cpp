// Elsewhere the output goes into a temporary file, removed from its folder
// as soon as it is made: the open descriptor is then its only way in. Its
// room is given back by moving what is kept to its start.
#include "platform/system/kept_output_file.h"

#include <cerrno>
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

off_t ReleaseKeptOutput(int fd, off_t upTo, off_t end) {
    // Without holes to make, the rest moves to the start, in order: each
    // chunk lands before where it was read.
    char chunk[4096];
    off_t to = 0;
    for (off_t from = upTo; from < end;) {
        const ssize_t got = pread(fd, chunk, sizeof chunk, from);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t written = pwrite(fd, chunk + put, static_cast<std::size_t>(got - put), to + put);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return 0;  // the file stays as it was up to here: nothing moved for its reader
            }
            put += written;
        }
        from += got;
        to += got;
    }
    while (ftruncate(fd, end - upTo) != 0 && errno == EINTR) {
    }
    return upTo;
}
