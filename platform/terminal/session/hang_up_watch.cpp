#include "platform/terminal/session/hang_up_watch.h"

#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "platform/system/nonblocking_pipe.h"
#include "platform/terminal/session/terminal_signals.h"

namespace {

// Time enough for the program's thread to end by itself: its handler runs
// at once, its next read comes within a frame.
constexpr int kGraceMs = 1000;

}  // namespace

HangUpWatch::HangUpWatch(int terminalFd) : terminalFd(terminalFd), stopRead(-1), stopWrite(-1) {
    int stop[2];
    if (!OpenNonBlockingPipe(stop)) {
        return;
    }
    stopRead = stop[0];
    stopWrite = stop[1];
    // Every signal stays with the program's own thread.
    SignalBlock block(true);
    thread = std::thread(&HangUpWatch::Run, this);
}

HangUpWatch::~HangUpWatch() {
    if (thread.joinable()) {
        const char byte = 1;
        (void)!write(stopWrite, &byte, 1);
        thread.join();
    }
    if (stopRead >= 0) {
        close(stopRead);
        close(stopWrite);
    }
}

void HangUpWatch::Run() {
    // Nothing asked of the terminal: only its end is reported.
    pollfd wait[2] = {{stopRead, POLLIN, 0}, {terminalFd, 0, 0}};
    while (poll(wait, 2, -1) < 0 || ((wait[0].revents & POLLIN) == 0 && (wait[1].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0)) {
    }
    if ((wait[0].revents & POLLIN) != 0) {
        return;
    }
    pollfd stop{stopRead, POLLIN, 0};
    if (poll(&stop, 1, kGraceMs) != 0) {
        return;  // ended by itself, or the poll failed: no word either way
    }
    // Nothing of the terminal is left to put back.
    struct sigaction hangUp{};
    hangUp.sa_handler = SIG_DFL;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);
    kill(getpid(), SIGHUP);
    poll(&stop, 1, kGraceMs);
    _exit(128 + SIGHUP);
}
