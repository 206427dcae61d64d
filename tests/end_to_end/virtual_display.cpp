#include "tests/end_to_end/virtual_display.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

VirtualDisplay::VirtualDisplay() : pid(-1) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and its newline in two writes and dies if
    // the pipe is closed between them, so read up to the newline.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (c == '\n' && !number.empty()) {
        display = ":" + number;
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}
