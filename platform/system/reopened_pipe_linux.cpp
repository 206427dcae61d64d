// Linux opens a pipe anew through /proc.
#include "platform/system/reopened_pipe.h"

#include <cstdio>
#include <fcntl.h>

int ReopenPipeForWriting(int fd) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}
