#include "platform/terminal/session/stdout_capture.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/system/kept_output_file.h"
#include "platform/system/nonblocking_pipe.h"
#include "platform/terminal/session/terminal_signals.h"

namespace {

// The writing end blocks, as standard output does: a script that prints
// faster than the thread keeps up waits for it, and loses nothing.
bool MakeBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

StdoutCapture::StdoutCapture(KeptOutput& kept)
    : kept(kept), savedFd(-1), failure(0), stopRead(-1), stopWrite(-1) {
    std::fflush(stdout);
    int output[2] = {-1, -1};
    int stop[2] = {-1, -1};
    const int file = OpenKeptOutputFile();
    const bool ready = file >= 0 && OpenNonBlockingPipe(output) && OpenNonBlockingPipe(stop) &&
                       MakeBlocking(output[1]) && (savedFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3)) >= 0 &&
                       dup2(output[1], STDOUT_FILENO) >= 0;
    if (output[1] >= 0) {
        close(output[1]);  // standard output is the writing end now
    }
    if (!ready) {
        failure = errno != 0 ? errno : EIO;
        // Standard output stays where it went.
        for (const int fd : {file, output[0], stop[0], stop[1], savedFd}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        savedFd = -1;
        return;
    }
    kept.fileFd = file;
    kept.pipeFd = output[0];
    stopRead = stop[0];
    stopWrite = stop[1];
    {
        // Every signal stays with the program's own thread, whose handlers
        // restore the terminal.
        SignalBlock block(true);
        thread = std::thread(&StdoutCapture::Copy, this);
    }
    // Line by line, so that little is lost if the process is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

StdoutCapture::~StdoutCapture() {
    if (savedFd < 0) {
        return;
    }
    std::fflush(stdout);
    const char byte = 1;
    (void)!write(stopWrite, &byte, 1);
    thread.join();
    dup2(savedFd, STDOUT_FILENO);
    close(savedFd);
    const int file = kept.fileFd;
    const int pipe = kept.pipeFd;
    {
        // A handler from now on finds nothing kept.
        SignalBlock block(true);
        kept.fileFd = -1;
        kept.pipeFd = -1;
    }
    for (const int fd : {file, pipe, stopRead, stopWrite}) {
        close(fd);
    }
}

void StdoutCapture::Copy() {
    // Until standard output is closed by all that had it (the script may
    // close it), and its last bytes are in.
    int pipe = kept.pipeFd;
    for (;;) {
        pollfd wait[2] = {{stopRead, POLLIN, 0}, {pipe, POLLIN, 0}};
        if (poll(wait, 2, -1) < 0) {
            continue;
        }
        if ((wait[0].revents & POLLIN) != 0) {
            return;
        }
        if ((wait[1].revents & POLLIN) != 0) {
            // While the program's thread holds the kept output, a little later.
            if (!CopyKeptOutput(kept)) {
                poll(nullptr, 0, 1);
            }
        } else if ((wait[1].revents & (POLLHUP | POLLERR)) != 0) {
            pipe = -1;
        }
    }
}
