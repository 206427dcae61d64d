// What putting the terminal back needs, prepared in advance so that a signal
// handler can do it with async-signal-safe calls only: the bytes that leave
// the modes we set, the terminal settings from before, and the standard
// output kept while the picture was shown.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <sys/types.h>
#include <termios.h>

#include "platform/terminal/session/kept_output.h"

struct EmergencyRestore {
    int terminalFd = -1;  // where the picture goes
    int inputFd = -1;     // whose settings were changed
    bool haveSettings = false;
    termios settings{};   // as they were before
    char leave[192] = {};
    volatile std::size_t leaveLength = 0;  // 0 while no mode of ours is on
    KeptOutput kept;      // standard output while the picture is shown
    // Set while modes of ours are on and no restore has begun; the key
    // relay reads it too.
    std::atomic<int> needed{0};
    // The key relay is reading the terminal: a restore waits until it is
    // done, so that no answer the restore reads for goes to the relay.
    std::atomic<int> relayReading{0};
    // The terminal answers device attributes: after leaving, it is asked
    // once more, so that what it sent before taking the leave in (key
    // releases, mouse reports) can be read and dropped, not left to the
    // shell. Its answer is waited for this long at most.
    volatile std::sig_atomic_t answersQueries = 0;
    volatile int answerWaitMs = 500;
};

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers and the key relay share these");

// How long to wait for an answer from a terminal whose answer at start took
// `roundTripNs`: a few times that, within bounds.
int AnswerWaitMs(long long roundTripNs);

// Leaves our modes, puts the settings back and shows the kept output; with
// `dropInFlight` first asks the terminal and drops what it sent before
// the answer (see DropInputInFlight). Async-signal-safe; does nothing once
// done until armed again.
void RestoreTerminalNow(EmergencyRestore& restore, bool dropInFlight);

// After the leave bytes went out: asks for the device attributes and drops
// input until the answer comes, for answerWaitMs at most, while the process
// is in the terminal's foreground. Only while the whole job runs: once any
// of it may have stopped, its shell may have taken the terminal back and
// would read the answer itself. Async-signal-safe.
void DropInputInFlight(const EmergencyRestore& restore);

// Writes all of `data`, retrying short writes and interruptions; gives up
// on any other error (a terminal that hung up). Async-signal-safe.
void WriteAll(int fd, const char* data, std::size_t length);
