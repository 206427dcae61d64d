#include "platform/terminal/session/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/terminal/session/monotonic_clock.h"

namespace {

// A poll reads everything waiting, but no more than this, so that a
// flood of input cannot hold the frame loop.
constexpr std::size_t kMostBytesPerPoll = 4u << 20;

}  // namespace

TerminalInput::TerminalInput(int fd)
    : target(nullptr),
      log(nullptr),
      everyKey(false),
      exactKeys(false),
      suspendByte(-1),
      fd(fd),
      notes(nullptr),
      relay(nullptr),
      relayed(0),
      wake(nullptr),
      closed(false),
      enterHeld(false),
      escapeHeld(false),
      spaceHeld(false),
      queueHead(0) {}

void TerminalInput::LogTo(SessionLog* to) {
    log = to;
    if (log != nullptr) {
        LogDecoderSetting(*log, "every-key", everyKey);
        LogDecoderSetting(*log, "exact-keys", exactKeys);
        LogDecoderSetting(*log, "suspend-byte", suspendByte);
    }
}

void TerminalInput::SetEveryKey(bool every) {
    everyKey = every;
    decoder.SetEveryKey(every);
    if (log != nullptr) {
        LogDecoderSetting(*log, "every-key", every);
    }
}

void TerminalInput::SetExactKeys(bool exact) {
    exactKeys = exact;
    decoder.SetExactKeys(exact);
    if (log != nullptr) {
        LogDecoderSetting(*log, "exact-keys", exact);
    }
}

void TerminalInput::SetSuspendByte(int byte) {
    suspendByte = byte;
    decoder.SetSuspendByte(byte);
    if (log != nullptr) {
        LogDecoderSetting(*log, "suspend-byte", byte);
    }
}

void TerminalInput::ResetDecoder() {
    decoder.Reset();
    if (log != nullptr) {
        log->Line("decoder", "reset");
    }
}

bool TerminalInput::ReadBytes(int timeoutMs) {
    bytes.clear();
    if (closed) {
        return false;
    }
    pollfd wait[2] = {{fd, POLLIN, 0}, {wake != nullptr ? wake->WakeFd() : -1, POLLIN, 0}};
    int timeout = timeoutMs;
    while (bytes.size() < kMostBytesPerPoll) {
        const int ready = poll(wait, 2, timeout);
        if (ready < 0 && errno == EINTR) {
            break;
        }
        if (ready < 0 && log != nullptr) {
            log->Failed("poll", errno);
        }
        if ((wait[1].revents & POLLIN) != 0) {
            wake->DrainWake();  // the flags stay set for whoever takes them
        }
        if (ready <= 0 || (wait[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        const std::size_t used = bytes.size();
        bytes.resize(used + 4096);
        const ssize_t got = read(fd, bytes.data() + used, 4096);
        bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            if (got < 0 && log != nullptr) {
                log->Failed("read", errno);
            }
            closed = true;  // the terminal hung up
            break;
        }
        timeout = 0;
    }
    if (notes != nullptr) {
        NoteTerminalBytes(*notes, scanner, bytes.data(), bytes.size());
    }
    return !bytes.empty();
}

void TerminalInput::ReadInto(int timeoutMs, std::vector<INPUT_RECORD>& out) {
    ReadBytes(timeoutMs);
    const std::int64_t now = MonotonicNanoseconds();
    const std::vector<ArrivalRun>* came = nullptr;
    if (relay != nullptr) {
        relay->Arrivals(relayed, bytes.size(), arrivals);
        relayed += bytes.size();
        came = &arrivals;
    }
    if (log != nullptr) {
        log->Bytes(now, bytes.data(), bytes.size(), came);
    }
    target = &out;
    decoder.Decode(bytes.data(), bytes.size(), now, came);
    target = nullptr;
}

std::size_t TerminalInput::Poll() {
    if (queueHead == queue.size()) {
        queue.clear();
        queueHead = 0;
    }
    ReadInto(0, queue);
    return queue.size() - queueHead;
}

bool TerminalInput::WaitUntil(std::int64_t deadlineNs) {
    const std::int64_t left = deadlineNs - MonotonicNanoseconds();
    // poll counts whole milliseconds: it waits for those, and a sleep for
    // the rest, during which input waits its turn.
    if (!closed && left >= 1'000'000) {
        pollfd wait[2] = {{fd, POLLIN, 0}, {wake != nullptr ? wake->WakeFd() : -1, POLLIN, 0}};
        const int ready = poll(wait, 2, static_cast<int>(left / 1'000'000));
        if ((wait[1].revents & POLLIN) != 0) {
            wake->DrainWake();
            return true;
        }
        if (ready != 0) {
            if (ready > 0) {
                ReadInto(0, queue);
            }
            return true;
        }
    }
    SleepUntilNanoseconds(deadlineNs);
    return false;
}

std::size_t TerminalInput::Peek(INPUT_RECORD* records, std::size_t length) const {
    const std::size_t count = std::min(length, queue.size() - queueHead);
    std::copy(queue.begin() + queueHead, queue.begin() + queueHead + count, records);
    return count;
}

std::size_t TerminalInput::Take(INPUT_RECORD* records, std::size_t length) {
    const std::size_t count = Peek(records, length);
    for (std::size_t i = 0; i < count; ++i) {
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        bool* held = records[i].EventType == KEY_EVENT ? HeldKey(key.wVirtualKeyCode) : nullptr;
        if (held != nullptr) {
            *held = key.bKeyDown != 0;
        }
    }
    queueHead += count;
    return count;
}

bool TerminalInput::NewBoxKeyPress(const KEY_EVENT_RECORD& key) {
    bool* held = HeldKey(key.wVirtualKeyCode);
    if (held == nullptr) {
        return false;
    }
    // A key found held all along (repeat count 0) is no new press either.
    const bool fresh = key.bKeyDown != 0 && !*held && key.wRepeatCount != 0;
    *held = key.bKeyDown != 0;
    return fresh;
}

bool* TerminalInput::HeldKey(WORD virtualKey) {
    switch (virtualKey) {
    case VK_RETURN: return &enterHeld;
    case VK_ESCAPE: return &escapeHeld;
    case VK_SPACE: return &spaceHeld;
    default: return nullptr;
    }
}
