// The signals a program in a terminal must answer: Ctrl+C, Ctrl+\, SIGTERM
// and the hang-up end the process after putting the terminal back (the
// console's control routine is asked first, as the console asks its control
// handler); Ctrl+Z stops it the same way and flags the resume; a resize is
// flagged; a crash restores the terminal and then takes its default course.
// Handlers only set flags, write to a pipe, or restore from prepared bytes.
#pragma once

#include "platform/console_api.h"
#include "platform/terminal/emergency_restore.h"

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

    // Blocks stopping, continuing and resizing, so that a frame or a set-up
    // is never cut by a suspension's restore; Unblock undoes it.
    void Block();
    void Unblock();
};

// The routine asked about Ctrl+C (CTRL_C_EVENT), Ctrl+\ (CTRL_BREAK_EVENT)
// and the hang-up (CTRL_CLOSE_EVENT); null for none.
void SetControlRoutine(PHANDLER_ROUTINE routine);
