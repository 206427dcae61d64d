#include "platform/terminal/session/key_relay.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/system/nonblocking_pipe.h"
#include "platform/terminal/input/input_decoder.h"
#include "platform/terminal/session/monotonic_clock.h"
#include "platform/terminal/session/terminal_signals.h"

namespace {

// After raising a signal the terminal is left alone for this long: the
// restore on the way out (or into a stop) reads the terminal's last
// answers itself.
constexpr std::int64_t kQuietAfterSignalNs = 1'000'000'000;
// What waits for the input side at most; beyond it the terminal is not
// read until the input side catches up, as if nobody read it.
constexpr std::size_t kMostPending = 4u << 20;
// How often a blocked wait looks whether a restore has begun.
constexpr int kRestoreCheckMs = 5;

// As SignalForeground, but a signal to this process alone goes to the
// process, not to this thread, which has every signal blocked.
void SignalJob(int fd, int signal) {
    const pid_t group = tcgetpgrp(fd);
    if (group <= 0 || killpg(group, signal) != 0) {
        kill(getpid(), signal);
    }
}

}  // namespace

KeyRelay::KeyRelay(int terminalFd, int suspendByte, EmergencyRestore& restore, SessionLog* log)
    : terminalFd(terminalFd),
      suspendByte(suspendByte),
      log(log),
      restore(restore),
      pipeRead(-1),
      pipeWrite(-1),
      stopRead(-1),
      stopWrite(-1),
      arrivalEnds{},
      arrivalTimes{},
      arrivals(0) {
    int relay[2];
    int stop[2];
    if (!OpenNonBlockingPipe(relay)) {
        if (log != nullptr) {
            log->Failed("pipe", errno);
        }
        return;
    }
    if (!OpenNonBlockingPipe(stop)) {
        if (log != nullptr) {
            log->Failed("pipe", errno);
        }
        close(relay[0]);
        close(relay[1]);
        return;
    }
    pipeRead = relay[0];
    pipeWrite = relay[1];
    stopRead = stop[0];
    stopWrite = stop[1];
    // Every signal stays with the program's own thread, whose handlers
    // restore the terminal: the thread starts with all of them blocked.
    SignalBlock block(true);
    thread = std::thread(&KeyRelay::Run, this);
}

KeyRelay::~KeyRelay() {
    if (thread.joinable()) {
        const char byte = 1;
        (void)!write(stopWrite, &byte, 1);
        thread.join();
    }
    for (const int fd : {pipeRead, pipeWrite, stopRead, stopWrite}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void KeyRelay::Run() {
    // The signal keys among the bytes, counted by kind; records are not
    // wanted here, the input side decodes the same bytes again.
    int requests[3] = {};
    InputEvents events;
    events.context = requests;
    events.signalRequest = [](void* counts, InputSignal signal) {
        ++static_cast<int*>(counts)[static_cast<int>(signal)];
    };
    InputDecoder decoder;
    decoder.SetEvents(events);
    decoder.SetExactKeys(true);
    decoder.SetSuspendByte(suspendByte);
    ReplyScanner replies;
    std::string pending;
    std::int64_t quietUntil = 0;
    std::uint64_t relayed = 0;
    char chunk[4096];
    for (;;) {
        const std::int64_t now = MonotonicNanoseconds();
        // While a restore runs (a signal's, or a stop's) the terminal is
        // its alone; this is looked at again every few milliseconds.
        const bool restoring = !TerminalRestorable();
        const bool quiet = now < quietUntil || restoring;
        const bool reading = !quiet && pending.size() < kMostPending;
        pollfd wait[3] = {{stopRead, POLLIN, 0},
                          {reading ? terminalFd : -1, POLLIN, 0},
                          {pending.empty() ? -1 : pipeWrite, POLLOUT, 0}};
        const int timeout = restoring ? kRestoreCheckMs
                            : quiet   ? static_cast<int>((quietUntil - now) / 1'000'000) + 1
                                      : kRestoreCheckMs;
        if (poll(wait, 3, timeout) < 0 && errno != EINTR) {
            if (log != nullptr) {
                log->Failed("poll", errno);
            }
            break;
        }
        if ((wait[0].revents & POLLIN) != 0) {
            return;
        }
        if ((wait[2].revents & POLLOUT) != 0) {
            const ssize_t written = write(pipeWrite, pending.data(), pending.size());
            if (written > 0) {
                pending.erase(0, static_cast<std::size_t>(written));
            } else if (written < 0 && errno != EAGAIN && errno != EINTR && log != nullptr) {
                log->Failed("write", errno);  // the input side is gone: it reads no more
            }
        }
        if ((wait[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        // No restore begins while this reads, nor does this read while one
        // runs; and only what is there now, which a restore finished in the
        // meantime may have taken, so that the read never waits.
        ssize_t got = -1;
        int error = EAGAIN;
        if (BeginTerminalRead()) {
            pollfd still{terminalFd, POLLIN, 0};
            if (poll(&still, 1, 0) > 0) {
                got = read(terminalFd, chunk, sizeof chunk);
                error = errno;
            }
            EndTerminalRead();
        }
        if (got == 0 || (got < 0 && error != EINTR && error != EAGAIN)) {
            if (got < 0 && log != nullptr) {
                log->Failed("read", error);
            }
            break;  // the terminal is gone
        }
        if (got < 0) {
            continue;
        }
        const std::int64_t came = MonotonicNanoseconds();
        relayed += static_cast<std::uint64_t>(got);
        NoteArrival(relayed, came);
        NoteTerminalBytes(restore, replies, chunk, static_cast<std::size_t>(got));
        pending.append(chunk, static_cast<std::size_t>(got));
        decoder.Decode(chunk, static_cast<std::size_t>(got), came);
        int& interrupts = requests[static_cast<int>(InputSignal::Interrupt)];
        int& quits = requests[static_cast<int>(InputSignal::Quit)];
        int& suspends = requests[static_cast<int>(InputSignal::Suspend)];
        const bool signalled = interrupts + quits + suspends > 0;
        for (; interrupts > 0; --interrupts) {
            SignalJob(terminalFd, SIGINT);
        }
        for (; quits > 0; --quits) {
            SignalJob(terminalFd, SIGQUIT);
        }
        for (; suspends > 0; --suspends) {
            StopForegroundAfterRestore();
        }
        if (signalled) {
            quietUntil = MonotonicNanoseconds() + kQuietAfterSignalNs;
        }
    }
    // What was read still goes on; then the input side reads the end.
    for (std::size_t sent = 0; sent < pending.size();) {
        const ssize_t written = write(pipeWrite, pending.data() + sent, pending.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd wait[2] = {{stopRead, POLLIN, 0}, {pipeWrite, POLLOUT, 0}};
            poll(wait, 2, -1);
            if ((wait[0].revents & POLLIN) != 0) {
                return;
            }
        } else {
            break;
        }
    }
    close(pipeWrite);
    pipeWrite = -1;
}

void KeyRelay::NoteArrival(std::uint64_t end, std::int64_t ns) {
    const std::uint64_t index = arrivals.load(std::memory_order_relaxed);
    arrivalEnds[index % kArrivals].store(end, std::memory_order_relaxed);
    arrivalTimes[index % kArrivals].store(ns, std::memory_order_relaxed);
    arrivals.store(index + 1, std::memory_order_release);
}

void KeyRelay::Arrivals(std::uint64_t from, std::size_t count, std::vector<ArrivalRun>& out) const {
    out.clear();
    if (count == 0) {
        return;
    }
    const std::uint64_t noted = arrivals.load(std::memory_order_acquire);
    // The oldest reads may be written over meanwhile: a few are left out.
    const std::uint64_t oldest = noted > kArrivals - 16 ? noted - (kArrivals - 16) : 0;
    std::uint64_t start = oldest == 0 ? 0 : arrivalEnds[(oldest - 1) % kArrivals].load(std::memory_order_relaxed);
    const std::uint64_t until = from + count;
    for (std::uint64_t index = oldest; index < noted && start < until; ++index) {
        const std::uint64_t end = arrivalEnds[index % kArrivals].load(std::memory_order_relaxed);
        const std::int64_t ns = arrivalTimes[index % kArrivals].load(std::memory_order_relaxed);
        if (end > from) {
            const std::uint64_t runStart = std::max(start, from);
            if (out.empty() && runStart > from) {
                out.push_back({static_cast<std::size_t>(runStart - from), -1});
            }
            out.push_back({static_cast<std::size_t>(std::min(end, until) - from), ns});
        }
        start = end;
    }
    if (arrivals.load(std::memory_order_acquire) - oldest > kArrivals) {
        out.clear();  // written over while read: not known
    }
    if (out.empty() || out.back().end < count) {
        out.push_back({count, -1});
    }
}
