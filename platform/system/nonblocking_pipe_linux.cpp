// Linux sets the flags as it makes the pipe.
#include "platform/system/nonblocking_pipe.h"

#include <fcntl.h>
#include <unistd.h>

bool OpenNonBlockingPipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}
