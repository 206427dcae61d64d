#include "bench/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// Written after a frame to mark its end. Neither renderer writes NUL or
// these bytes; all four differ, so a plain scan finds it.
constexpr unsigned char kMarker[] = {0x00, 0xFE, 0x01, 0xFD};
constexpr std::size_t kMarkerSize = sizeof kMarker;

// A marker comes through at once unless something is badly wrong.
constexpr int kSettleTimeoutMs = 10000;

// The reader process: drains `master` until `control` closes or the
// terminal side is gone, and after each marker sends the count of the
// bytes before it (markers excluded) down `counts`.
[[noreturn]] void Drain(int master, int control, int counts) {
    unsigned char buffer[65536];
    std::size_t matched = 0;  // marker bytes matched so far
    std::uint64_t pending = 0;  // bytes since the last marker, marker excluded
    std::uint64_t total = 0;
    pollfd wait[2] = {{master, POLLIN, 0}, {control, POLLIN, 0}};
    for (;;) {
        if (poll(wait, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(1);
        }
        if ((wait[1].revents & (POLLIN | POLLHUP)) != 0) {
            _exit(0);
        }
        if ((wait[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            _exit(0);  // EIO: the terminal side is closed
        }
        for (ssize_t i = 0; i < count; ++i) {
            const unsigned char byte = buffer[i];
            if (byte == kMarker[matched]) {
                ++matched;
            } else {
                pending += matched;
                matched = byte == kMarker[0] ? 1 : 0;
                if (matched == 0) {
                    ++pending;
                }
            }
            if (matched == kMarkerSize) {
                matched = 0;
                total += pending;
                pending = 0;
                if (!WriteWhole(counts, reinterpret_cast<const char*>(&total), sizeof total)) {
                    _exit(1);
                }
            }
        }
    }
}

// Closes every descriptor above the standard three but `a`, `b` and `c`,
// so that the reader holds no copy of another terminal's pipes or sides:
// each reader then stops when its own terminal tells it to.
void KeepOnly(int a, int b, int c) {
    int keep[3] = {a, b, c};
    std::sort(keep, keep + 3);
    unsigned int from = 3;
    for (const int fd : keep) {
        if (static_cast<unsigned int>(fd) > from) {
            close_range(from, static_cast<unsigned int>(fd) - 1, 0);
        }
        from = static_cast<unsigned int>(fd) + 1;
    }
    close_range(from, ~0u, 0);
}

}  // namespace

bool WriteWhole(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

PseudoTerminal::PseudoTerminal(int columns, int rows)
    : master(-1), slave(-1), counts(-1), control(-1), reader(-1), settled(0), failed(true) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return;
    }
    termios modes;
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
    int countPipe[2];
    int controlPipe[2];
    if (pipe(countPipe) != 0) {
        return;
    }
    if (pipe(controlPipe) != 0) {
        close(countPipe[0]);
        close(countPipe[1]);
        return;
    }
    reader = fork();
    if (reader == 0) {
        KeepOnly(master, controlPipe[0], countPipe[1]);
        Drain(master, controlPipe[0], countPipe[1]);
    }
    close(countPipe[1]);
    close(controlPipe[0]);
    counts = countPipe[0];
    control = controlPipe[1];
    failed = reader < 0;
}

PseudoTerminal::~PseudoTerminal() {
    // Copies of the terminal side may outlive this object (a program's
    // standard streams), so the reader is told to stop rather than left to
    // see the terminal close.
    if (control >= 0) {
        close(control);
    }
    if (reader > 0) {
        int status = 0;
        while (waitpid(reader, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (counts >= 0) {
        close(counts);
    }
    if (master >= 0) {
        close(slave);
        close(master);
    }
}

void PseudoTerminal::Write(const std::string& bytes) {
    if (!failed && !WriteWhole(slave, bytes.data(), bytes.size())) {
        failed = true;
    }
}

std::size_t PseudoTerminal::Settle() {
    if (failed) {
        return 0;
    }
    if (!WriteWhole(slave, reinterpret_cast<const char*>(kMarker), kMarkerSize)) {
        failed = true;
        return 0;
    }
    // The reader's running total at this marker; the previous one is kept
    // in `settled`.
    std::uint64_t total = 0;
    std::size_t got = 0;
    while (got < sizeof total) {
        pollfd ready{counts, POLLIN, 0};
        const int waiting = poll(&ready, 1, kSettleTimeoutMs);
        if (waiting < 0 && errno == EINTR) {
            continue;
        }
        const ssize_t count =
            waiting > 0 ? read(counts, reinterpret_cast<char*>(&total) + got, sizeof total - got) : -1;
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            failed = true;
            return 0;
        }
        got += static_cast<std::size_t>(count);
    }
    const std::size_t frame = static_cast<std::size_t>(total - settled);
    settled = total;
    return frame;
}
