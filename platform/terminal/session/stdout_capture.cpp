#include "platform/terminal/session/stdout_capture.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/system/kept_output_file.h"

StdoutCapture::StdoutCapture() : fileFd(-1), savedFd(-1) {
    std::fflush(stdout);
    fileFd = OpenKeptOutputFile();
    if (fileFd < 0) {
        return;
    }
    savedFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedFd < 0 || dup2(fileFd, STDOUT_FILENO) < 0) {
        close(fileFd);
        fileFd = -1;
        return;
    }
    // Line by line, so that little is lost if the process is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

StdoutCapture::~StdoutCapture() {
    if (fileFd < 0) {
        return;
    }
    std::fflush(stdout);
    dup2(savedFd, STDOUT_FILENO);
    close(savedFd);
    close(fileFd);
}
