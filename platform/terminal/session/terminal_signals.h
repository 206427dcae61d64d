// The signals a program in a terminal must answer: Ctrl+C, Ctrl+\, SIGTERM
// and the hang-up end the process after putting the terminal back (the
// console's control routine is asked first, as the console asks its control
// handler); a stop (SIGTSTP) puts the terminal back, asking it nothing, and
// flags the resume; a resize is flagged; a crash, and every other signal
// whose default action ends the process, restores the terminal and then
// takes its default course.
// Handlers only set flags, write to a pipe, or restore from prepared bytes.
#pragma once

#include <signal.h>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/session/emergency_restore.h"

// A process has one set of handlers: a second object while one lives
// installs nothing and sees no signal.
class TerminalSignals {
public:
    // Installs the handlers; `restore` must outlive this object.
    explicit TerminalSignals(EmergencyRestore& restore);
    // Puts the previous handlers back.
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable after any flagged signal; for poll().
    int WakeFd() const;
    // Empties the wake pipe; the flags stay as they are.
    void DrainWake();
    // Each returns whether its signal came since the last call, and clears it.
    bool TakeResized();
    bool TakeResumed();

private:
    bool installed;
};

// While it lives, stopping, continuing and resizing wait (every signal with
// `all`), so that a frame or a set-up is never cut by a suspension's
// restore; then the mask from before comes back.
class SignalBlock {
public:
    explicit SignalBlock(bool all = false);
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t before;
};

// As the terminal's own driver does with the signal keys: the whole
// foreground process group of the terminal on `fd` gets `signal`, so that a
// shell running the program stops or ends with it. A signal to the calling
// process arrives before this returns.
void SignalForeground(int fd, int signal);

// Ctrl+Z from another thread (the key relay): the program's thread puts the
// terminal back, then the whole foreground job stops, as the comment in
// TerminalSession::RaiseRequestedSignals explains.
void StopForegroundAfterRestore();

// Whether the terminal has modes of ours on and is not being put back: a
// restore reads the terminal's last answers itself, and no other reader
// may take them meanwhile.
bool TerminalRestorable();

// The key relay's read of the terminal, between these two: Begin says
// whether it may read now; if so, no restore begins to read until End.
bool BeginTerminalRead();
void EndTerminalRead();

// The routine asked about Ctrl+C (CTRL_C_EVENT), Ctrl+\ (CTRL_BREAK_EVENT)
// and the hang-up (CTRL_CLOSE_EVENT); null for none.
void SetControlRoutine(PHANDLER_ROUTINE routine);
