// What putting the terminal back needs, prepared in advance so that a signal
// handler can do it with async-signal-safe calls only: the bytes that leave
// the modes we set, the terminal settings from before, and the standard
// output kept while the picture was shown.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <termios.h>

#include "platform/terminal/session/kept_output.h"
#include "platform/terminal/session/terminal_replies.h"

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
    // The terminal answers device attributes, within this long, as its
    // answer at start measured.
    volatile std::sig_atomic_t answersQueries = 0;
    volatile int answerWaitMs = 500;
    // The questions asked and not answered yet (device attributes, cursor
    // positions), and when the last went out; when the terminal last sent
    // something by itself (a mouse report, or any key under the keyboard
    // protocol, where `keyReports` is set). Whoever reads the terminal
    // notes what it read: the input side, the key relay, the way out.
    std::atomic<int> unanswered{0};
    std::atomic<std::int64_t> lastAskedNs{0};
    std::atomic<std::int64_t> lastReportNs{0};
    std::atomic<int> keyReports{0};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "signal handlers and the key relay share these");

// `questions` more go out now. Async-signal-safe.
void NoteQuestions(EmergencyRestore& restore, int questions);

// Notes what `count` bytes just read from the terminal hold: the answers
// among them, and when a report came. `scanner` is the reader's own.
// Async-signal-safe.
void NoteTerminalBytes(EmergencyRestore& restore, ReplyScanner& scanner, const char* bytes, std::size_t count);

// How long to wait for an answer from a terminal whose answer at start took
// `roundTripNs`: a few times that, within bounds.
int AnswerWaitMs(long long roundTripNs);

// Leaves our modes, puts the settings back and shows the kept output; with
// `dropInFlight` first drops what the terminal still sends for the picture
// (see DropInputInFlight). Async-signal-safe; does nothing once done until
// armed again.
void RestoreTerminalNow(EmergencyRestore& restore, bool dropInFlight);

// After the leave bytes went out: drops what the terminal sends until every
// question still unanswered is answered, so that no answer reaches the
// shell, and waits for nothing when none is. Where the terminal sent reports
// of its own lately, more may be on their way, sent before it took the leave
// in: it is asked the device attributes once more, whose answer comes after
// them. Each answer is waited for as long as the answer at start took a few
// times over (a couple of seconds when none has come yet). Only while the
// process is in the terminal's foreground and the whole job runs: once any
// of it may have stopped, its shell may have taken the terminal back and
// would read the answers itself. Async-signal-safe.
void DropInputInFlight(EmergencyRestore& restore);

// Writes all of `data`, retrying short writes and interruptions; gives up
// on any other error (a terminal that hung up) and returns its errno, 0
// when all went. Async-signal-safe.
int WriteAll(int fd, const char* data, std::size_t length);
