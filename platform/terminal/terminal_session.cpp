#include "platform/terminal/terminal_session.h"

#include "platform/terminal/locale_codeset.h"
#include "platform/terminal/terminal_traits.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

constexpr int kGridColumns = 80;
constexpr int kGridRows = 25;
// Start-up queries are answered within a few milliseconds locally and one
// round trip over SSH; a terminal that ignores them costs this much once.
constexpr int kQueryTimeoutMs = 200;
// A poll reads everything waiting, but no more than this, so that a
// flood of input cannot hold the frame loop.
constexpr std::size_t kMostBytesPerPoll = 4u << 20;

// The alternate screen, no cursor, no autowrap (the bottom-right cell must
// not scroll), every mouse movement in SGR form, pastes bracketed so that
// their line breaks are not Enter presses.
const char kEnterModes[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1003h\x1b[?1006h\x1b[?2004h";
// Kitty keyboard flags: disambiguate, report event types, all keys as codes.
const char kPushKeyboard[] = "\x1b[>11u";
const char kPopKeyboard[] = "\x1b[<u";
// CAN abandons any sequence that a frame cut short by a signal left open.
const char kCancel[] = "\x18";
// Where the alternate screen is missing (GNU screen by default) the last
// picture stays: what comes after it starts on a fresh line below it, not
// glued to its bottom-right cell. Elsewhere this happens on the alternate
// screen and is thrown away with it. Row 25 is the grid's last (a shorter
// terminal takes its own last); the line feed scrolls where it is the
// screen's last too.
const char kBelowPicture[] = "\x1b[0m\x1b[25;1H\n";
// The reverse of kEnterModes, ending any synchronized update too.
const char kLeaveModes[] =
    "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?2026l"
    "\x1b[?25h\x1b[?1049l";
// Kitty keyboard query, then primary device attributes, which every
// terminal answers: its answer alone means no keyboard protocol.
const char kQueries[] = "\x1b[?u\x1b[c";

bool SameDevice(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
           S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

void Write(int fd, const std::string& text) {
    WriteAll(fd, text.data(), text.size());
}

// As the terminal's own driver does with these keys: the whole foreground
// process group gets the signal, so that a shell running the program stops
// or ends with it. A signal to the calling process arrives before this
// returns.
void SignalForeground(int fd, int signal) {
    const pid_t group = tcgetpgrp(fd);
    if (group <= 0 || killpg(group, signal) != 0) {
        raise(signal);
    }
}

}  // namespace

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

Picture::Picture(int width, int height)
    : cells(static_cast<std::size_t>(width) * height, CHAR_INFO{{L' '}, 0}),
      width(width),
      height(height) {}

TerminalSession::TerminalSession()
    : mode(Mode::Unstarted),
      inputFd(STDIN_FILENO),
      terminalFd(-1),
      stderrIsTerminal(false),
      processedInput(true),
      rawApplied(false),
      entered(false),
      kitty(false),
      inputClosed(false),
      boxOpen(false),
      enterHeld(false),
      escapeHeld(false),
      spaceHeld(false),
      raw{},
      queueHead(0),
      deliverable(0),
      displayed(nullptr) {}

TerminalSession::~TerminalSession() {
    Finish();
}

void TerminalSession::Start(void (*atExit)()) {
    if (mode != Mode::Unstarted) {
        return;
    }
    mode = Mode::Detached;
    const char* term = std::getenv("TERM");
    const char* missing = nullptr;
    if (!isatty(STDIN_FILENO)) {
        missing = "standard input is not a terminal";
    } else if (!isatty(STDOUT_FILENO)) {
        missing = "standard output is not a terminal";
    } else if (term != nullptr && std::strcmp(term, "dumb") == 0) {
        missing = "TERM is dumb";
    }
    if (missing != nullptr) {
        // Otherwise the run looks hung: no picture, no keys, no word.
        std::fprintf(stderr, "gridhost: %s, so nothing is shown and no key is read; "
                             "the game runs until it ends or Ctrl+C\n", missing);
        return;
    }
    termios settings{};
    if (tcgetattr(inputFd, &settings) != 0) {
        return;
    }
    // The picture goes to the terminal standard output was; standard
    // output itself is kept aside for the normal screen.
    terminalFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminalFd < 0) {
        return;
    }
    mode = Mode::Attached;
    renderer.SetErasesInBackground(ErasesInBackground(term, std::getenv("STY"), std::getenv("TMUX")));
    // The terminal decodes what it is sent as its locale says.
    renderer.SetEncoding(EncodingFor(LocaleCodeset().c_str(), term));
    stderrIsTerminal = SameDevice(STDERR_FILENO, terminalFd);
    restore.terminalFd = terminalFd;
    restore.inputFd = inputFd;
    restore.settings = settings;
    capture = std::make_unique<StdoutCapture>();
    restore.captureFd = capture->FileFd();
    signals = std::make_unique<TerminalSignals>(restore);
    std::atexit(atExit);
}

void TerminalSession::SetInputMode(bool processed) {
    if (mode != Mode::Attached) {
        return;
    }
    processedInput = processed;
    ApplyRawMode();
    if (!restore.haveSettings) {
        return;
    }
    QueryTerminal();
}

void TerminalSession::ApplyRawMode() {
    raw = restore.settings;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    if (!processedInput) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signals->Block();
    if (tcsetattr(inputFd, TCSANOW, &raw) == 0) {
        rawApplied = true;
        restore.haveSettings = true;
        restore.needed = 1;
    }
    signals->Unblock();
}

void TerminalSession::QueryTerminal() {
    Write(terminalFd, kQueries);
    const std::int64_t deadline = MonotonicNanoseconds() + std::int64_t{kQueryTimeoutMs} * 1'000'000;
    while (!decoder.deviceAnswered && !inputClosed) {
        const std::int64_t left = deadline - MonotonicNanoseconds();
        if (left <= 0) {
            break;
        }
        ReadBytes(static_cast<int>(left / 1'000'000) + 1);
        decoder.Decode(bytes.data(), bytes.size(), MonotonicNanoseconds(), queue);
    }
    // Answers after the deadline are taken when they come (TakeLateAnswers).
    kitty = decoder.kittyAnswered;
    restore.answersQueries = decoder.deviceAnswered ? 1 : 0;
}

void TerminalSession::TakeLateAnswers() {
    if (decoder.deviceAnswered) {
        restore.answersQueries = 1;
    }
    if (kitty || !decoder.kittyAnswered) {
        return;
    }
    // A slow link brought the keyboard protocol's answer after the wait:
    // exact keys from now on.
    kitty = true;
    if (entered) {
        PrepareLeave();
        signals->Block();
        Write(terminalFd, kPushKeyboard);
        signals->Unblock();
        decoder.exactKeys = true;
    }
}

void TerminalSession::PrepareLeave() {
    std::string leave = kCancel;
    if (kitty) {
        leave += kPopKeyboard;
    }
    leave += kBelowPicture;
    leave += kLeaveModes;
    // Every signal that restores waits the few instructions this takes, so
    // none finds the bytes half written.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    std::memcpy(restore.leave, leave.data(), leave.size());
    restore.leaveLength = leave.size();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSession::EnterScreen() {
    ShowKept();
    std::string modes = kEnterModes;
    if (kitty) {
        modes += kPushKeyboard;
    }
    // The way out is ready before the way in is taken: a signal from here
    // on finds it whole (sending it before the modes are on does no harm).
    PrepareLeave();
    restore.needed = 1;
    signals->Block();
    Write(terminalFd, modes);
    signals->Unblock();
    decoder.exactKeys = kitty;
    entered = true;
    UpdateSize();
    renderer.Invalidate();
}

void TerminalSession::LeaveScreen() {
    if (!entered) {
        return;
    }
    std::fflush(stdout);
    signals->Block();
    WriteAll(terminalFd, restore.leave, restore.leaveLength);
    restore.leaveLength = 0;
    // The program usually ends next: what the terminal sent for the
    // picture must not reach the shell.
    DropInputInFlight(restore);
    signals->Unblock();
    decoder.exactKeys = false;
    entered = false;
    ShowKept();
}

void TerminalSession::ShowKept() {
    std::fflush(stdout);
    signals->Block();
    ShowKeptOutput(restore, rawApplied);
    signals->Unblock();
}

void TerminalSession::UpdateSize() {
    winsize size{};
    if (ioctl(terminalFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        renderer.Resize(size.ws_col, size.ws_row);
    } else {
        renderer.Resize(kGridColumns, kGridRows);
    }
}

void TerminalSession::HandleSignals() {
    if (signals->TakeResumed()) {
        // The stop put the terminal back; set it up again, all of it.
        signals->Block();
        if (rawApplied) {
            tcsetattr(inputFd, TCSANOW, &raw);
        }
        if (entered) {
            std::string modes = kEnterModes;
            if (kitty) {
                modes += kPushKeyboard;
            }
            Write(terminalFd, modes);
        }
        restore.needed = 1;
        signals->Unblock();
        decoder.Reset();
        renderer.Invalidate();
        UpdateSize();
        // A box open now repaints itself; otherwise the picture comes back.
        if (displayed != nullptr && entered && !boxOpen) {
            Draw(displayed->cells.data(), displayed->width, displayed->height);
        }
    }
    if (signals->TakeResized() && entered) {
        UpdateSize();
        if (displayed != nullptr && !boxOpen) {
            Draw(displayed->cells.data(), displayed->width, displayed->height);
        }
    }
}

void TerminalSession::Draw(const CHAR_INFO* cells, int width, int height) {
    frame.clear();
    renderer.Render(cells, width, height, frame);
    WriteFrame();
}

void TerminalSession::WriteFrame() {
    if (frame.empty()) {
        return;
    }
    // The frame goes out whole, in one write, not cut by a signal's restore.
    signals->Block();
    Write(terminalFd, frame);
    signals->Unblock();
}

void TerminalSession::Display(Picture* picture) {
    if (mode != Mode::Attached) {
        displayed = picture;
        return;
    }
    HandleSignals();
    if (!entered) {
        EnterScreen();
    }
    displayed = picture;
    Draw(picture->cells.data(), picture->width, picture->height);
}

void TerminalSession::Changed(Picture* picture) {
    if (mode == Mode::Attached && entered && picture == displayed) {
        HandleSignals();
        Draw(picture->cells.data(), picture->width, picture->height);
    }
}

Picture* TerminalSession::CreatePicture(int width, int height) {
    pictures.push_back(std::make_unique<Picture>(width, height));
    return pictures.back().get();
}

Picture* TerminalSession::FindPicture(void* handle) const {
    for (const std::unique_ptr<Picture>& picture : pictures) {
        if (picture.get() == handle) {
            return picture.get();
        }
    }
    return nullptr;
}

void TerminalSession::DestroyPicture(Picture* picture) {
    if (picture == displayed) {
        // Closing the picture on show returns to the normal screen.
        displayed = nullptr;
        if (mode == Mode::Attached) {
            LeaveScreen();
        }
    }
    pictures.erase(std::find_if(pictures.begin(), pictures.end(),
                                [picture](const std::unique_ptr<Picture>& p) { return p.get() == picture; }));
}

bool TerminalSession::ReadBytes(int timeoutMs) {
    bytes.clear();
    if (inputClosed) {
        return false;
    }
    pollfd wait[2] = {{inputFd, POLLIN, 0}, {signals->WakeFd(), POLLIN, 0}};
    int timeout = timeoutMs;
    while (bytes.size() < kMostBytesPerPoll) {
        const int ready = poll(wait, 2, timeout);
        if (ready < 0 && errno == EINTR) {
            break;
        }
        if ((wait[1].revents & POLLIN) != 0) {
            signals->DrainWake();  // the flags stay set for HandleSignals
        }
        if (ready <= 0 || (wait[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        const std::size_t used = bytes.size();
        bytes.resize(used + 4096);
        const ssize_t got = read(inputFd, bytes.data() + used, 4096);
        bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            inputClosed = true;  // the terminal hung up
            break;
        }
        timeout = 0;
    }
    return !bytes.empty();
}

void TerminalSession::RaiseRequestedSignals() {
    // Keys that the keyboard protocol turned into codes do what the
    // terminal would have done with them.
    if (!processedInput) {
        decoder.interruptRequests = decoder.quitRequests = decoder.suspendRequests = 0;
        return;
    }
    for (; decoder.interruptRequests > 0; --decoder.interruptRequests) {
        SignalForeground(inputFd, SIGINT);
    }
    for (; decoder.quitRequests > 0; --decoder.quitRequests) {
        SignalForeground(inputFd, SIGQUIT);
    }
    for (; decoder.suspendRequests > 0; --decoder.suspendRequests) {
        // Put back before the stop, not in its handler: the shell sees its
        // job stop at once and may continue it before our handler is done.
        std::fflush(stdout);
        signals->Block();
        restore.needed = 1;
        RestoreTerminalNow(restore);
        signals->Unblock();
        SignalForeground(inputFd, SIGTSTP);
        HandleSignals();
    }
}

DWORD TerminalSession::WaitingInput() {
    if (mode != Mode::Attached) {
        return 0;
    }
    HandleSignals();
    ReadBytes(0);
    if (queueHead == queue.size()) {
        queue.clear();
        queueHead = 0;
    }
    decoder.Decode(bytes.data(), bytes.size(), MonotonicNanoseconds(), queue);
    TakeLateAnswers();
    RaiseRequestedSignals();
    deliverable = RecordsForOnePoll(queue.data() + queueHead, queue.size() - queueHead);
    return static_cast<DWORD>(deliverable);
}

DWORD TerminalSession::ReadInput(INPUT_RECORD* records, DWORD length) {
    const std::size_t count = std::min<std::size_t>(length, deliverable);
    deliverable -= count;
    std::copy(queue.begin() + queueHead, queue.begin() + queueHead + count, records);
    for (std::size_t i = 0; i < count; ++i) {
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        bool* held = records[i].EventType == KEY_EVENT ? HeldKey(key.wVirtualKeyCode) : nullptr;
        if (held != nullptr) {
            *held = key.bKeyDown != 0;
        }
    }
    queueHead += count;
    return static_cast<DWORD>(count);
}

bool* TerminalSession::HeldKey(WORD virtualKey) {
    switch (virtualKey) {
    case VK_RETURN: return &enterHeld;
    case VK_ESCAPE: return &escapeHeld;
    case VK_SPACE: return &spaceHeld;
    default: return nullptr;
    }
}

void TerminalSession::WriteDebug(const char* text) {
    if (mode == Mode::Attached && stderrIsTerminal) {
        return;  // no one listens: the terminal shows the picture
    }
    WriteAll(STDERR_FILENO, text, std::strlen(text));
}

void TerminalSession::Finish() {
    if (mode != Mode::Attached) {
        return;
    }
    mode = Mode::Finished;
    std::fflush(stdout);
    signals->Block();
    if (entered) {
        WriteAll(terminalFd, restore.leave, restore.leaveLength);
        restore.leaveLength = 0;
        entered = false;
        DropInputInFlight(restore);
    }
    if (rawApplied) {
        tcsetattr(inputFd, TCSAFLUSH, &restore.settings);
        rawApplied = false;
    }
    restore.needed = 0;
    ShowKeptOutput(restore, false);
    restore.captureFd = -1;
    signals->Unblock();
    capture.reset();
    signals.reset();
    close(terminalFd);
    terminalFd = -1;
}
