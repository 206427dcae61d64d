#include "platform/terminal/session/emergency_restore.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/terminal/session/monotonic_clock.h"

namespace {

// A terminal answers within one round trip, which its answer at start
// measured: three of those, so that a busier moment still fits, but never
// less than a loaded machine may take, nor so long that one that has
// stopped answering holds the way out for long.
constexpr long long kRoundTripsWaited = 3;
constexpr int kLeastAnswerWaitMs = 500;
constexpr int kMostAnswerWaitMs = 3000;

long MonotonicMs() {
    return static_cast<long>(MonotonicNanoseconds() / 1'000'000);
}

// Finds the end of a primary device attributes answer, ESC [ ? digits and
// semicolons c, across reads.
struct AnswerScanner {
    int matched = 0;  // 0 nothing, 1 ESC, 2 ESC [, 3 inside the parameters
    bool Feed(char byte) {
        if (matched == 3 && ((byte >= '0' && byte <= '9') || byte == ';')) {
            return false;
        }
        if (matched == 3 && byte == 'c') {
            return true;
        }
        if (matched == 1 && byte == '[') {
            matched = 2;
        } else if (matched == 2 && byte == '?') {
            matched = 3;
        } else {
            matched = byte == '\x1b' ? 1 : 0;
        }
        return false;
    }
};

}  // namespace

int AnswerWaitMs(long long roundTripNs) {
    const long long wait = kRoundTripsWaited * roundTripNs / 1'000'000;
    return static_cast<int>(std::clamp<long long>(wait, kLeastAnswerWaitMs, kMostAnswerWaitMs));
}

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

void DropInputInFlight(const EmergencyRestore& restore) {
    // In the background a read would stop the process instead.
    if (!restore.answersQueries || restore.inputFd < 0 || restore.terminalFd < 0 ||
        tcgetpgrp(restore.inputFd) != getpgrp()) {
        return;
    }
    WriteAll(restore.terminalFd, "\x1b[c", 3);
    AnswerScanner scanner;
    const long deadline = MonotonicMs() + restore.answerWaitMs;
    for (;;) {
        const long left = deadline - MonotonicMs();
        pollfd wait{restore.inputFd, POLLIN, 0};
        const int ready = left > 0 ? poll(&wait, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        char chunk[256];
        const ssize_t got = read(restore.inputFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (scanner.Feed(chunk[i])) {
                return;
            }
        }
    }
}

void RestoreTerminalNow(EmergencyRestore& restore, bool dropInFlight) {
    if (restore.needed.exchange(0) == 0) {
        return;
    }
    // The key relay begins no read from here on; one under way ends first
    // (it reads only what is there, so at once), but never holds this long.
    for (int waited = 0; restore.relayReading.load() != 0 && waited < 100; ++waited) {
        poll(nullptr, 0, 1);
    }
    if (restore.leaveLength > 0 && restore.terminalFd >= 0) {
        WriteAll(restore.terminalFd, restore.leave, restore.leaveLength);
        if (dropInFlight) {
            DropInputInFlight(restore);
        }
    }
    if (restore.haveSettings) {
        // Flushing drops mouse reports still on their way, which the shell
        // would otherwise read as typed text.
        tcsetattr(restore.inputFd, TCSAFLUSH, &restore.settings);
    }
    KeptOutputHold hold(restore.kept);
    ShowKeptOutput(restore.kept, restore.terminalFd, false);
}
