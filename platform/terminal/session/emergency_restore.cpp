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
// Before any answer has come the round trip is not known: a link that
// slow is waited for, one that answers nothing costs that much at most.
constexpr int kUnknownAnswerWaitMs = 2000;

// One answer the fewer awaited, never below none.
void Answered(EmergencyRestore& restore) {
    int awaited = restore.unanswered.load();
    while (awaited > 0 && !restore.unanswered.compare_exchange_weak(awaited, awaited - 1)) {
    }
}

}  // namespace

void NoteQuestions(EmergencyRestore& restore, int questions) {
    restore.unanswered.fetch_add(questions);
    restore.lastAskedNs.store(MonotonicNanoseconds());
}

void NoteTerminalBytes(EmergencyRestore& restore, ReplyScanner& scanner, const char* bytes, std::size_t count) {
    bool reported = count > 0 && restore.keyReports.load() != 0;
    for (std::size_t i = 0; i < count; ++i) {
        switch (scanner.Feed(static_cast<unsigned char>(bytes[i]))) {
        case ReplyScanner::Reply::DeviceAttributes:
        case ReplyScanner::Reply::CursorPosition: Answered(restore); break;
        case ReplyScanner::Reply::MouseReport: reported = true; break;
        case ReplyScanner::Reply::None: break;
        }
    }
    if (reported) {
        restore.lastReportNs.store(MonotonicNanoseconds());
    }
}

int AnswerWaitMs(long long roundTripNs) {
    const long long wait = kRoundTripsWaited * roundTripNs / 1'000'000;
    return static_cast<int>(std::clamp<long long>(wait, kLeastAnswerWaitMs, kMostAnswerWaitMs));
}

int WriteAll(int fd, const char* data, std::size_t length) {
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
            return written < 0 ? errno : EIO;
        }
    }
    return 0;
}

void DropInputInFlight(EmergencyRestore& restore) {
    // In the background a read would stop the process instead.
    if (restore.inputFd < 0 || restore.terminalFd < 0 || tcgetpgrp(restore.inputFd) != getpgrp()) {
        return;
    }
    const std::int64_t waitNs =
        std::int64_t{restore.answersQueries ? restore.answerWaitMs : kUnknownAnswerWaitMs} * 1'000'000;
    if (restore.answersQueries && MonotonicNanoseconds() - restore.lastReportNs.load() < waitNs) {
        NoteQuestions(restore, 1);
        WriteAll(restore.terminalFd, "\x1b[c", 3);
    }
    ReplyScanner scanner;
    while (restore.unanswered.load() > 0) {
        const long long left = (restore.lastAskedNs.load() + waitNs - MonotonicNanoseconds()) / 1'000'000;
        pollfd wait{restore.inputFd, POLLIN, 0};
        const int ready = left > 0 ? poll(&wait, 1, static_cast<int>(left) + 1) : 0;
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
        NoteTerminalBytes(restore, scanner, chunk, static_cast<std::size_t>(got));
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
    }
    // Also before the picture was shown: the start's answers may be coming.
    if (dropInFlight) {
        DropInputInFlight(restore);
    }
    if (restore.haveSettings) {
        // Flushing drops mouse reports still on their way, which the shell
        // would otherwise read as typed text.
        tcsetattr(restore.inputFd, TCSAFLUSH, &restore.settings);
    }
    KeptOutputHold hold(restore.kept);
    ShowKeptOutput(restore.kept, restore.terminalFd, false);
}
