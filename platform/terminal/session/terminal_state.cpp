/*
 * Switches the terminal into the program's raw, full-picture modes and back out again, keeping in
 * one shared `restore` record what a signal handler would need to do the way out itself. The way
 * in runs through Apply, reached from MakeRaw, Enter and Resume; the way out runs through Leave
 * and Finish, or through RestoreNow when Resume is to follow. PrepareLeave has to refresh the
 * stored leave bytes before any mode they must undo is switched on.
 */
#include "platform/terminal/session/terminal_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/terminal/session/terminal_modes.h"

TerminalState::TerminalState(int inputFd, int terminalFd, const termios& before, SessionLog& log)
    : log(log),
      inputFd(inputFd),
      terminalFd(terminalFd),
      rawApplied(false),
      entered(false),
      kitty(false),
      everyKey(false),
      finished(false),
      raw(before) {
    // Filled in before the signal handlers are installed below, since they may read the record
    // from that moment on.
    restore.terminalFd = terminalFd;
    restore.inputFd = inputFd;
    restore.settings = before;
    capture = std::make_unique<StdoutCapture>(restore.kept);
    if (capture->Failure() != 0) {
        log.Failed("stdout-capture", capture->Failure());  // its output shows at once
    }
    signals = std::make_unique<TerminalSignals>(restore);
    hangUpWatch = std::make_unique<HangUpWatch>(inputFd);
}

TerminalState::~TerminalState() {
    Finish();
}

// `question` must not be null; it is sent, and counted as unanswered, only once the picture's
// screen is entered. Before that, a call changes the input settings at most.
void TerminalState::Apply(bool settings, const char* question, bool withTitle) {
    SignalBlock block;
    // The way out is ready before the way in is taken: a signal from here
    // on finds it whole (sending it before the modes are on does no harm).
    restore.needed = 1;
    if (settings) {
        if (tcsetattr(inputFd, TCSANOW, &raw) == 0) {
            rawApplied = true;
            restore.haveSettings = true;
            log.Mode("raw-input", true);
        } else {
            log.Failed("tcsetattr", errno);
        }
    }
    if (entered) {
        if (*question != '\0') {
            NoteQuestions(restore, 1);
        }
        // Each way in pushes the title once, each way out pops it.
        const bool titled = withTitle && !title.empty();
        LogModes(log, true, true, kitty);
        Write(question + ModesOn(true, kitty, everyKey) +
              (titled ? "\x1b[22;0t\x1b]2;" + title + "\x07" : std::string()));
    }
}

void TerminalState::MakeRaw(bool signalKeys) {
    // Built from the saved settings, not from the current `raw`, so a second call with another
    // `signalKeys` carries nothing over from the first.
    raw = RawSettings(restore.settings, signalKeys);
    Apply(true, "", false);
}

bool TerminalState::Enter(const char* question) {
    // Kept output goes out while the normal screen is still showing. If that fails the screen is
    // entered all the same, but without the question.
    const bool shown = ShowKept();
    entered = true;
    PrepareLeave();
    Apply(false, shown ? question : "");
    return shown;
}

void TerminalState::Resume(const char* question) {
    // Cleared before Apply, which counts the new question.
    restore.unanswered.store(0);
    Apply(rawApplied, question);
}

// Before Enter this only records the choice, and Enter then sends it with the other modes.
void TerminalState::UseKitty() {
    kitty = true;
    restore.keyReports.store(1);
    if (entered) {
        PrepareLeave();
        LogModes(log, true, false, true);
        Write(ModesOn(false, true, everyKey));
    }
}

void TerminalState::ReportEveryKey() {
    everyKey = true;
    if (entered && kitty) {
        Write(KittyEveryKeyNow());
    }
}

// The title is popped only if there is one, matching the push in Apply. The string is built before
// signals are blocked, so only the copy holds them up.
void TerminalState::PrepareLeave() {
    const std::string leave = (title.empty() ? std::string() : "\x1b[23;0t") + ModesOff(kitty);
    // Every signal that restores waits the few instructions this takes, so
    // none finds the bytes half written.
    SignalBlock block(true);
    std::memcpy(restore.leave, leave.data(), leave.size());
    restore.leaveLength = leave.size();
}

void TerminalState::WriteLeave() {
    LogModes(log, false, true, kitty);
    if (const int error = WriteAll(terminalFd, restore.leave, restore.leaveLength)) {
        log.Failed("write", error);
    }
    // Enter fills the bytes again through PrepareLeave.
    restore.leaveLength = 0;
    entered = false;
    // The program usually ends next: what the terminal sent for the
    // picture must not reach the shell.
    DropInputInFlight(restore);
}

void TerminalState::Leave() {
    if (!entered) {
        return;
    }
    std::fflush(stdout);
    {
        SignalBlock block;
        WriteLeave();
    }
    ShowKept();
}

// `entered` and `rawApplied` keep their values, which is how Resume knows what to put back.
void TerminalState::RestoreNow() {
    std::fflush(stdout);
    if (entered) {
        LogModes(log, false, true, kitty);
    }
    log.Mode("raw-input", false);
    SignalBlock block;
    RestoreTerminalNow(restore, true);
}

int TerminalState::SuspendByte() const {
    // Taken from the user's saved settings: with suspend on byte 26 this gives 26, and -1 if raw
    // input is not applied, ISIG is off or the key is disabled.
    const cc_t suspend = restore.settings.c_cc[VSUSP];
    return rawApplied && (raw.c_lflag & ISIG) != 0 && suspend != _POSIX_VDISABLE ? suspend : -1;
}

bool TerminalState::ShowKept() {
    std::fflush(stdout);
    SignalBlock block;
    KeptOutputHold hold(restore.kept);
    return ShowKeptOutput(restore.kept, terminalFd, rawApplied);
}

void TerminalState::Write(const std::string& bytes) {
    SignalBlock block;
    if (const int error = WriteAll(terminalFd, bytes.data(), bytes.size())) {
        log.Failed("write", error);  // a terminal gone: reading finds it so
    }
}

bool TerminalState::Shares(int fd) const {
    struct stat mine {};
    struct stat theirs {};
    // Compares device numbers, so two separately opened descriptors of one terminal match, while a
    // file or pipe never does.
    return fstat(terminalFd, &mine) == 0 && fstat(fd, &theirs) == 0 && S_ISCHR(mine.st_mode) &&
           S_ISCHR(theirs.st_mode) && mine.st_rdev == theirs.st_rdev;
}

void TerminalState::Finish() {
    if (finished) {
        return;
    }
    finished = true;
    std::fflush(stdout);
    {
        SignalBlock block;
        if (entered) {
            WriteLeave();
        } else {
            DropInputInFlight(restore);  // the start's answers may be coming
        }
        if (rawApplied) {
            if (tcsetattr(inputFd, TCSAFLUSH, &restore.settings) == 0) {
                log.Mode("raw-input", false);
            } else {
                log.Failed("tcsetattr", errno);  // nothing more to try
            }
            rawApplied = false;
        }
        // Cleared only after modes and settings are back, because signals that end the process are
        // not blocked here and may still need to restore.
        restore.needed = 0;
        KeptOutputHold hold(restore.kept);
        ShowKeptOutput(restore.kept, terminalFd, false);
    }
    hangUpWatch.reset();
    capture.reset();
    // The handlers reach the terminal through `restore`, so they are removed before its descriptor
    // closes.
    signals.reset();
    close(terminalFd);
    terminalFd = -1;
}
