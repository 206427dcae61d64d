// Elsewhere the flags are set just after: the program starts other
// programs (os.execute, io.popen) only from the thread that makes its
// pipes, so no child is started in between to inherit them.
#include "platform/system/nonblocking_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool SetFlags(int fd) {
    const int status = fcntl(fd, F_GETFL);
    return status != -1 && fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

bool OpenNonBlockingPipe(int fds[2]) {
    if (pipe(fds) != 0) {
        return false;
    }
    if (SetFlags(fds[0]) && SetFlags(fds[1])) {
        return true;
    }
    close(fds[0]);
    close(fds[1]);
    return false;
}
