// What we have changed on the terminal and the way to put it back: the
// line settings, the modes of the picture's screen, standard output kept
// aside, and the signals that must find the terminal restorable at any
// moment. Every change goes on through Apply, which arms the emergency
// restore first; Leave and Finish take the changes back.
#pragma once

#include <memory>
#include <string>
#include <termios.h>

#include "platform/terminal/session/emergency_restore.h"
#include "platform/terminal/session/hang_up_watch.h"
#include "platform/terminal/session/session_log.h"
#include "platform/terminal/session/stdout_capture.h"
#include "platform/terminal/session/terminal_signals.h"

class TerminalState {
public:
    // Takes over the terminal read on `inputFd`, whose settings are
    // `before`, and written on `terminalFd`: from now on standard output is
    // kept aside and the signals answered. Modes and failed calls go to
    // `log`, which outlives this.
    TerminalState(int inputFd, int terminalFd, const termios& before, SessionLog& log);
    ~TerminalState();
    TerminalState(const TerminalState&) = delete;
    TerminalState& operator=(const TerminalState&) = delete;

    // Raw input, keeping the signal keys when `signalKeys`; Raw says
    // whether the terminal took it.
    void MakeRaw(bool signalKeys);
    bool Raw() const { return rawApplied; }
    // Into the picture's screen and back out; Leave drops what the terminal
    // sent for the picture, the program usually ending next. Enter first
    // shows the kept output; when there was some, the question `question`
    // goes out after it, before the modes, and Enter returns true.
    bool Enter(const char* question);
    void Leave();
    bool Entered() const { return entered; }
    // The keyboard protocol from now on, pushed at once when entered.
    void UseKitty();
    // The window's title while the picture is shown: the terminal's own
    // is pushed on its stack of titles, and popped on the way out, where
    // the terminal keeps one (xterm, kitty); a title to set, before Enter.
    void SetTitle(const std::string& text) { title = text; }
    bool Kitty() const { return kitty; }
    // Every key's text as well, for a game that reads them all (kitty
    // alone can tell): asked for at once when entered.
    void ReportEveryKey();
    // The terminal answers queries, within `waitMs` on the way out: see
    // EmergencyRestore::answersQueries.
    void SetAnswersQueries(int waitMs) {
        restore.answerWaitMs = waitMs;
        restore.answersQueries = 1;
    }
    bool AnswersQueries() const { return restore.answersQueries != 0; }
    // The byte that stops the job (Ctrl+Z), which the raw settings leave
    // to us with the signal keys kept; -1 for none.
    int SuspendByte() const;
    // After a stop, which put the terminal back: everything again, with
    // the question `question` in front of the modes when they go on. What
    // was asked before the stop the shell may have taken the answers of.
    void Resume(const char* question);
    // Puts the terminal back now, before a stop of our own, dropping what
    // the terminal sent before it took that in.
    void RestoreNow();
    // Writes `bytes` whole, not cut by a stop's restore.
    void Write(const std::string& bytes);
    TerminalSignals& Signals() { return *signals; }
    // What the way out needs, the questions and replies noted included.
    EmergencyRestore& Restore() { return restore; }
    // Where the picture goes, and whether `fd` writes there too.
    int Fd() const { return terminalFd; }
    bool Shares(int fd) const;
    // Puts everything back and shows the kept output; safe to call twice.
    void Finish();

private:
    // `question`, if not empty, goes out first when the modes go on.
    void Apply(bool settings, const char* question, bool withTitle = true);
    void PrepareLeave();
    void WriteLeave();
    // Whether there was any to show.
    bool ShowKept();

    SessionLog& log;
    int inputFd;
    int terminalFd;
    bool rawApplied;
    bool entered;
    bool kitty;
    bool everyKey;
    bool finished;
    termios raw;
    std::string title;
    EmergencyRestore restore;
    std::unique_ptr<StdoutCapture> capture;
    std::unique_ptr<TerminalSignals> signals;
    std::unique_ptr<HangUpWatch> hangUpWatch;
};
