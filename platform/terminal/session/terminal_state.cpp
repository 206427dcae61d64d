#include "platform/terminal/session/terminal_state.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/kept_output_file.h"
#include "platform/terminal/session/terminal_modes.h"

namespace {

// Of the standard output kept while the picture is shown, the last 4 MiB
// are shown afterwards; what came before is dropped once 1 MiB more has
// come, and a line says how much.
constexpr off_t kKeptOutput = 4 << 20;
constexpr off_t kKeptSlack = 1 << 20;

}  // namespace

TerminalState::TerminalState(int inputFd, int terminalFd, const termios& before)
    : inputFd(inputFd),
      terminalFd(terminalFd),
      rawApplied(false),
      entered(false),
      kitty(false),
      finished(false),
      raw(before) {
    restore.terminalFd = terminalFd;
    restore.inputFd = inputFd;
    restore.settings = before;
    capture = std::make_unique<StdoutCapture>();
    restore.captureFd = capture->FileFd();
    signals = std::make_unique<TerminalSignals>(restore);
}

TerminalState::~TerminalState() {
    Finish();
}

void TerminalState::Apply(bool settings, const char* first, bool withTitle) {
    SignalBlock block;
    // The way out is ready before the way in is taken: a signal from here
    // on finds it whole (sending it before the modes are on does no harm).
    restore.needed = 1;
    if (settings && tcsetattr(inputFd, TCSANOW, &raw) == 0) {
        rawApplied = true;
        restore.haveSettings = true;
    }
    if (entered) {
        // Each way in pushes the title once, each way out pops it.
        const bool titled = withTitle && !title.empty();
        Write(first + ModesOn(true, kitty) + (titled ? "\x1b[22;0t\x1b]2;" + title + "\x07" : std::string()));
    }
}

void TerminalState::MakeRaw(bool signalKeys) {
    raw = RawSettings(restore.settings, signalKeys);
    Apply(true, "", false);
}

bool TerminalState::Enter(const char* afterKept) {
    const bool shown = ShowKept();
    entered = true;
    PrepareLeave();
    Apply(false, shown ? afterKept : "");
    return shown;
}

void TerminalState::Resume(const char* first) {
    Apply(rawApplied, first);
}

void TerminalState::UseKitty() {
    kitty = true;
    if (entered) {
        PrepareLeave();
        Write(ModesOn(false, true));
    }
}

void TerminalState::PrepareLeave() {
    const std::string leave = (title.empty() ? std::string() : "\x1b[23;0t") + ModesOff(kitty);
    // Every signal that restores waits the few instructions this takes, so
    // none finds the bytes half written.
    SignalBlock block(true);
    std::memcpy(restore.leave, leave.data(), leave.size());
    restore.leaveLength = leave.size();
}

void TerminalState::WriteLeave() {
    WriteAll(terminalFd, restore.leave, restore.leaveLength);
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

void TerminalState::RestoreNow() {
    std::fflush(stdout);
    SignalBlock block;
    RestoreTerminalNow(restore, true);
}

void TerminalState::TrimKept() {
    struct stat kept {};
    if (restore.captureFd < 0 || fstat(restore.captureFd, &kept) != 0 ||
        kept.st_size - restore.shownUpTo <= kKeptOutput + kKeptSlack) {
        return;
    }
    // From the start of a line, where one begins soon enough.
    off_t cut = kept.st_size - kKeptOutput;
    char chunk[4096];
    const ssize_t got = pread(restore.captureFd, chunk, sizeof chunk, cut);
    const void* newline = got > 0 ? std::memchr(chunk, '\n', static_cast<std::size_t>(got)) : nullptr;
    if (newline != nullptr) {
        cut += static_cast<const char*>(newline) - chunk + 1;
    }
    {
        SignalBlock block(true);
        restore.droppedBytes += cut - restore.shownUpTo;
        restore.shownUpTo = cut;
    }
    ReleaseKeptOutput(restore.captureFd, cut);
}

int TerminalState::SuspendByte() const {
    const cc_t suspend = restore.settings.c_cc[VSUSP];
    return rawApplied && (raw.c_lflag & ISIG) != 0 && suspend != _POSIX_VDISABLE ? suspend : -1;
}

bool TerminalState::ShowKept() {
    std::fflush(stdout);
    TrimKept();
    SignalBlock block;
    const off_t before = restore.shownUpTo;
    ShowKeptOutput(restore, rawApplied);
    return restore.shownUpTo != before;
}

void TerminalState::Write(const std::string& bytes) {
    SignalBlock block;
    WriteAll(terminalFd, bytes.data(), bytes.size());
}

bool TerminalState::Shares(int fd) const {
    struct stat mine {};
    struct stat theirs {};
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
        }
        if (rawApplied) {
            tcsetattr(inputFd, TCSAFLUSH, &restore.settings);
            rawApplied = false;
        }
        restore.needed = 0;
        TrimKept();
        ShowKeptOutput(restore, false);
        restore.captureFd = -1;
    }
    capture.reset();
    signals.reset();
    close(terminalFd);
    terminalFd = -1;
}
