#include "platform/terminal/emergency_restore.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

void WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written > 0) {
            data += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        } else {
            return;
        }
    }
}

void ShowKeptOutput(EmergencyRestore& restore, bool raw) {
    if (restore.captureFd < 0 || restore.terminalFd < 0) {
        return;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = pread(restore.captureFd, chunk, sizeof chunk, restore.shownUpTo);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        if (raw) {
            std::size_t start = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
                if (chunk[i] == '\n') {
                    WriteAll(restore.terminalFd, chunk + start, i - start);
                    WriteAll(restore.terminalFd, "\r\n", 2);
                    start = i + 1;
                }
            }
            WriteAll(restore.terminalFd, chunk + start, static_cast<std::size_t>(got) - start);
        } else {
            WriteAll(restore.terminalFd, chunk, static_cast<std::size_t>(got));
        }
        restore.shownUpTo += got;
    }
}

void RestoreTerminalNow(EmergencyRestore& restore) {
    if (!restore.needed) {
        return;
    }
    restore.needed = 0;
    if (restore.leaveLength > 0 && restore.terminalFd >= 0) {
        WriteAll(restore.terminalFd, restore.leave, restore.leaveLength);
    }
    if (restore.haveSettings) {
        // Flushing drops mouse reports still on their way, which the shell
        // would otherwise read as typed text.
        tcsetattr(restore.inputFd, TCSAFLUSH, &restore.settings);
    }
    ShowKeptOutput(restore, false);
}
