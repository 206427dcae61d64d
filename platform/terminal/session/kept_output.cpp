#include "platform/terminal/session/kept_output.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "platform/system/kept_output_file.h"
#include "platform/terminal/session/emergency_restore.h"

namespace {

// Of what is not shown yet, the last 4 MiB are kept; what came before is
// dropped once 1 MiB more has come, and a line says how much.
constexpr off_t kKept = 4 << 20;
constexpr off_t kSlack = 1 << 20;
// The copying thread's turn reads no more than the pipe holds, so that the
// program's thread never waits long for it; the program's thread collects
// no more than this in one go, so that it is never kept by a writer that
// does not stop (a child of the script's).
constexpr std::size_t kTurnBytes = 64 << 10;
constexpr std::size_t kMostCollected = 64 << 20;
// A signal handler's stack is small: chunks of this.
constexpr std::size_t kChunk = 4096;

// Keeps the last kKept bytes not shown, from the start of a line where one
// begins soon enough.
void Bound(KeptOutput& kept) {
    const off_t end = kept.end.load();
    const off_t shown = kept.shownUpTo.load();
    if (end - shown <= kKept + kSlack) {
        return;
    }
    off_t cut = end - kKept;
    char chunk[kChunk];
    const ssize_t got = pread(kept.fileFd, chunk, sizeof chunk, cut);
    const void* newline = got > 0 ? std::memchr(chunk, '\n', static_cast<std::size_t>(got)) : nullptr;
    if (newline != nullptr) {
        cut += static_cast<const char*>(newline) - chunk + 1;
    }
    kept.dropped.fetch_add(cut - shown);
    kept.shownUpTo.store(cut);
    const off_t moved = ReleaseKeptOutput(kept.fileFd, cut, end);
    kept.shownUpTo.fetch_sub(moved);
    kept.end.fetch_sub(moved);
}

void Append(KeptOutput& kept, const char* data, std::size_t length) {
    off_t end = kept.end.load();
    while (length > 0) {
        const ssize_t written = pwrite(kept.fileFd, data, length, end);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // the file is full: what does not fit is lost
        }
        data += written;
        length -= static_cast<std::size_t>(written);
        end += written;
        kept.end.store(end);
    }
    Bound(kept);
}

// Moves up to `most` bytes waiting in the pipe into the file.
void Collect(KeptOutput& kept, std::size_t most) {
    if (kept.fileFd < 0 || kept.pipeFd < 0) {
        return;
    }
    char chunk[kChunk];
    for (std::size_t taken = 0; taken < most;) {
        const ssize_t got = read(kept.pipeFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        Append(kept, chunk, static_cast<std::size_t>(got));
        taken += static_cast<std::size_t>(got);
    }
}

// "gridhost: N bytes of earlier output dropped", without the C library's
// formatting.
void SayDropped(KeptOutput& kept, int terminalFd, bool raw) {
    char line[96];
    const char before[] = "gridhost: ";
    const char after[] = " bytes of earlier standard output dropped, the rest follows";
    std::size_t length = 0;
    for (const char* c = before; *c != '\0'; ++c) {
        line[length++] = *c;
    }
    char digits[24];
    int count = 0;
    for (off_t value = kept.dropped.exchange(0); value > 0 || count == 0; value /= 10) {
        digits[count++] = static_cast<char>('0' + value % 10);
    }
    while (count > 0) {
        line[length++] = digits[--count];
    }
    for (const char* c = after; *c != '\0'; ++c) {
        line[length++] = *c;
    }
    if (raw) {
        line[length++] = '\r';
    }
    line[length++] = '\n';
    WriteAll(terminalFd, line, length);
}

}  // namespace

KeptOutputHold::KeptOutputHold(KeptOutput& kept) : kept(kept) {
    kept.holds.fetch_add(1);
    // The copying thread's turn is one pipe's worth: short.
    for (int spins = 0; kept.copying.load() != 0; ++spins) {
        if (spins > 1000) {
            poll(nullptr, 0, 1);
        }
    }
}

KeptOutputHold::~KeptOutputHold() {
    kept.holds.fetch_sub(1);
}

void CollectKeptOutput(KeptOutput& kept) {
    Collect(kept, kMostCollected);
}

bool CopyKeptOutput(KeptOutput& kept) {
    // Announced before the program's thread is looked at, as it announces
    // its hold before it looks at this: one of the two always sees the other.
    kept.copying.store(1);
    if (kept.holds.load() != 0) {
        kept.copying.store(0);
        return false;
    }
    Collect(kept, kTurnBytes);
    kept.copying.store(0);
    return true;
}

bool ShowKeptOutput(KeptOutput& kept, int terminalFd, bool raw) {
    CollectKeptOutput(kept);
    if (kept.fileFd < 0 || terminalFd < 0) {
        return false;
    }
    bool wrote = false;
    if (kept.dropped.load() > 0) {
        SayDropped(kept, terminalFd, raw);
        wrote = true;
    }
    char chunk[kChunk];
    while (kept.shownUpTo.load() < kept.end.load()) {
        const ssize_t got = pread(kept.fileFd, chunk, sizeof chunk, kept.shownUpTo.load());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (raw) {
            std::size_t start = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
                if (chunk[i] == '\n') {
                    WriteAll(terminalFd, chunk + start, i - start);
                    WriteAll(terminalFd, "\r\n", 2);
                    start = i + 1;
                }
            }
            WriteAll(terminalFd, chunk + start, static_cast<std::size_t>(got) - start);
        } else {
            WriteAll(terminalFd, chunk, static_cast<std::size_t>(got));
        }
        kept.shownUpTo.fetch_add(got);
        wrote = true;
    }
    return wrote;
}
