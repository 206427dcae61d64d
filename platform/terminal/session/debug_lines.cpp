#include "platform/terminal/session/debug_lines.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/reopened_pipe.h"

namespace {

// A line cut short by a full pipe gets this long to go on.
constexpr int kPatienceMs = 20;

}  // namespace

DebugLines::DebugLines()
    : fd(STDERR_FILENO), ownFd(false), opened(false), atLineStart(true), dropping(false), droppedLines(0) {}

DebugLines::~DebugLines() {
    if (droppedLines > 0 && atLineStart) {
        SayDropped();
    }
    if (ownFd) {
        close(fd);
    }
}

void DebugLines::Open() {
    opened = true;
    struct stat where {};
    if (fstat(STDERR_FILENO, &where) != 0 || !S_ISFIFO(where.st_mode)) {
        return;
    }
    // Where it cannot be opened anew, each write waits for room first.
    const int own = ReopenPipeForWriting(STDERR_FILENO);
    if (own >= 0) {
        fd = own;
        ownFd = true;
    }
}

bool DebugLines::TryWrite(const char* data, std::size_t length) {
    bool any = false;
    while (length > 0) {
        pollfd wait{fd, POLLOUT, 0};
        // Not a moment for a line that has not begun; a little for the
        // rest of one that has.
        const int ready = poll(&wait, 1, any ? kPatienceMs : 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (wait.revents & POLLOUT) == 0) {
            return any;
        }
        const ssize_t written = write(fd, data, length);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (!any && errno == EAGAIN) {
                return false;
            }
            continue;
        }
        if (written <= 0) {
            return any;
        }
        any = true;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool DebugLines::SayDropped() {
    char notice[80];
    const int length = std::snprintf(notice, sizeof notice, "gridhost: %ld debug lines dropped, nobody read them\n",
                                     droppedLines);
    if (length <= 0 || !TryWrite(notice, static_cast<std::size_t>(length))) {
        return false;
    }
    droppedLines = 0;
    return true;
}

void DebugLines::Write(const char* text, std::size_t length) {
    if (!opened) {
        Open();
    }
    const bool endsLine = length > 0 && text[length - 1] == '\n';
    if (dropping) {
        dropping = !endsLine;
        atLineStart = endsLine;
        return;
    }
    if (atLineStart && length > 0 && (droppedLines == 0 || SayDropped()) && TryWrite(text, length)) {
        atLineStart = endsLine;
        return;
    }
    if (!atLineStart) {
        // The rest of a line that began: it goes if it can.
        TryWrite(text, length);
        atLineStart = endsLine;
        return;
    }
    if (length == 0) {
        return;
    }
    ++droppedLines;
    dropping = !endsLine;
    atLineStart = endsLine;
}
