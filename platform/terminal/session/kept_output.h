// Standard output kept while the picture is shown, for the normal screen
// afterwards: it goes into a pipe, whose other end a thread of its own
// (StdoutCapture's) empties into an anonymous file as it comes, keeping
// only the last 4 MiB not yet shown once 1 MiB more has come, so that a
// script printing without end, busy for good, costs no more. The
// program's thread takes what is kept to the terminal, from its signal
// handlers too: each side waits while the other works on it, with no lock
// a handler could find taken.
#pragma once

#include <atomic>
#include <sys/types.h>

struct KeptOutput {
    int fileFd = -1;  // the anonymous file, or -1 for none
    int pipeFd = -1;  // the pipe's reading end (non-blocking), or -1
    // Where in the file: its end, what is shown (or dropped) up to, and how
    // much was dropped and not said yet.
    std::atomic<off_t> end{0};
    std::atomic<off_t> shownUpTo{0};
    std::atomic<off_t> dropped{0};
    // Who works on it now: the copying thread, and how many holds of the
    // program's thread (a handler's within another's).
    std::atomic<int> copying{0};
    std::atomic<int> holds{0};
};
static_assert(std::atomic<off_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers use the kept output's fields");

// The program's thread holds the kept output while this lives, the copying
// thread waiting meanwhile. Async-signal-safe.
class KeptOutputHold {
public:
    explicit KeptOutputHold(KeptOutput& kept);
    ~KeptOutputHold();
    KeptOutputHold(const KeptOutputHold&) = delete;
    KeptOutputHold& operator=(const KeptOutputHold&) = delete;

private:
    KeptOutput& kept;
};

// Moves what waits in the pipe into the file, within the bound; the
// caller holds the kept output (or is the copying thread in its turn).
// Async-signal-safe.
void CollectKeptOutput(KeptOutput& kept);

// The copying thread's turn: collects unless the program's thread holds
// the kept output; false if it did.
bool CopyKeptOutput(KeptOutput& kept);

// Collects, then copies what is kept and not yet shown to `terminalFd`,
// after a line that says how much was dropped; `raw` says the terminal
// does not turn line feeds into new lines itself now. Returns whether it
// wrote anything. The caller holds the kept output. Async-signal-safe.
bool ShowKeptOutput(KeptOutput& kept, int terminalFd, bool raw);
