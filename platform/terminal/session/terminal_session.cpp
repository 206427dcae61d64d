#include "platform/terminal/session/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/api/grid_size.h"
#include "platform/terminal/session/locale_codeset.h"
#include "platform/terminal/session/monotonic_clock.h"
#include "platform/terminal/render/terminal_traits.h"

namespace {

// Start-up queries are answered within a few milliseconds locally and one
// round trip over SSH. A program that ends before the answers came waits
// for them on the way out (DropInputInFlight), so that they do not reach
// the shell. Where the cursor is (see Renderer::SetRestingRow), then the kitty
// keyboard query, then primary device attributes, which every terminal
// answers: its answer alone means no keyboard protocol, and it comes after
// the others', so that waiting for it leaves none of them unread.
const char kAskPosition[] = "\x1b[6n";
const char kQueries[] = "\x1b[6n\x1b[?u\x1b[c";

// A descriptor of 0 to 2 closed when we start (`2>&-`) would be the next
// one opened: standard output's stand-in, say, and debug lines would go
// there. Each closed one is /dev/null instead.
void OpenStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                // Failing, the descriptor stays closed, as it was given.
                (void)dup2(null, fd);
                close(null);
            }
        }
    }
}

}  // namespace

TerminalSession::TerminalSession()
    : log(),
      mode(Mode::Unstarted),
      stderrIsTerminal(false),
      processedInput(true),
      boxOpen(false),
      positionsAsked(0),
      restingRow(0),
      queriesAskedNs(0),
      deviceAnswered(false),
      kittyAnswered(false),
      reportedRow(-1),
      interruptRequests(0),
      quitRequests(0),
      suspendRequests(0),
      suspendByte(-1),
      input(STDIN_FILENO),
      displayed(nullptr),
      holding(false) {
    InputEvents events;
    events.context = this;
    events.record = OnRecord;
    events.deviceAnswer = OnDeviceAnswer;
    events.keyboardFlags = OnKeyboardFlags;
    events.cursorRow = OnCursorRow;
    events.signalRequest = OnSignalRequest;
    input.Listen(events);
}

void TerminalSession::OnRecord(void* self, const INPUT_RECORD& record) {
    TerminalSession& session = *static_cast<TerminalSession*>(self);
    session.log.Record(record);
    session.input.Accept(record);
}

void TerminalSession::OnDeviceAnswer(void* self) {
    TerminalSession& session = *static_cast<TerminalSession*>(self);
    session.log.DeviceAnswer();
    session.deviceAnswered = true;
}

void TerminalSession::OnKeyboardFlags(void* self, int flags) {
    TerminalSession& session = *static_cast<TerminalSession*>(self);
    session.log.KeyboardFlags(flags);
    session.kittyAnswered = true;
}

void TerminalSession::OnCursorRow(void* self, int row) {
    TerminalSession& session = *static_cast<TerminalSession*>(self);
    session.log.CursorRow(row);
    session.reportedRow = row;
}

void TerminalSession::OnSignalRequest(void* self, InputSignal signal) {
    TerminalSession& session = *static_cast<TerminalSession*>(self);
    session.log.Signal(signal);
    switch (signal) {
    case InputSignal::Interrupt: ++session.interruptRequests; break;
    case InputSignal::Quit: ++session.quitRequests; break;
    case InputSignal::Suspend: ++session.suspendRequests; break;
    }
}

TerminalSession::~TerminalSession() {
    Finish();
}

void TerminalSession::Start(void (*atExit)()) {
    if (mode != Mode::Unstarted) {
        return;
    }
    mode = Mode::Detached;
    OpenStandardDescriptors();
    const char* term = std::getenv("TERM");
    OpenLog(term);
    const char* missing = MissingTerminal(isatty(STDIN_FILENO) != 0, isatty(STDOUT_FILENO) != 0, term);
    if (missing != nullptr) {
        // Otherwise the run looks hung: no picture, no keys, no word.
        std::fprintf(stderr, "gridhost: %s, so nothing is shown and no key is read; "
                             "the game runs until it ends or Ctrl+C\n", missing);
        return;
    }
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        GiveUpTerminal("tcgetattr", "its settings cannot be read");
        return;
    }
    // The picture goes to the terminal that standard output was on;
    // standard output itself is kept aside for the normal screen.
    const int terminalFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminalFd < 0) {
        GiveUpTerminal("fcntl F_DUPFD_CLOEXEC", "no descriptor is left for it");
        return;
    }
    mode = Mode::Attached;
    const std::string terminfo =
        TerminfoSearchPath(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"));
    const TerminfoFlag bce = TerminalFlag(term, terminfo, kBackColorErase);
    renderer.SetErasesInBackground(ErasesInBackground(term, std::getenv("STY"), std::getenv("TMUX"), bce));
    // The terminal decodes what it is sent as its locale says.
    renderer.SetEncoding(EncodingFor(LocaleCodeset().c_str(), term));
    terminal = std::make_unique<TerminalState>(STDIN_FILENO, terminalFd, settings, log);
    input.LogTo(log.On() ? &log : nullptr);
    input.SetFd(STDIN_FILENO, &terminal->Restore());
    stderrIsTerminal = terminal->Shares(STDERR_FILENO);
    input.WakeOn(&terminal->Signals());
    std::atexit(atExit);
}

void TerminalSession::OpenLog(const char* term) {
    const char* path = std::getenv("GRIDHOST_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    if (!log.Open(path)) {
        std::fprintf(stderr, "gridhost: no log, as %s cannot be written: %s\n", path, std::strerror(errno));
        return;
    }
    const std::int64_t clock = log.StartNs();
    char start[160];
    std::snprintf(start, sizeof start, "TERM=%.100s clock=%lld.%09lld", term != nullptr ? term : "",
                  static_cast<long long>(clock / 1'000'000'000), static_cast<long long>(clock % 1'000'000'000));
    log.Line("start", start);
}

void TerminalSession::GiveUpTerminal(const char* call, const char* why) {
    const int error = errno;
    log.Failed(call, error);
    std::fprintf(stderr, "gridhost: the terminal is not used, as %s (%s: %s); nothing is shown and no key is read\n",
                 why, call, std::strerror(error));
}

void TerminalSession::StartWithoutTerminal() {
    if (mode == Mode::Unstarted) {
        mode = Mode::Detached;
        OpenStandardDescriptors();
    }
}

void TerminalSession::SetInputMode(bool processed) {
    // A Console after another (a game run again) finds the terminal set
    // up and its answers in: nothing to ask again.
    if (mode != Mode::Attached || (terminal->Raw() && processed == processedInput)) {
        return;
    }
    processedInput = processed;
    terminal->MakeRaw(processed);
    if (!terminal->Raw()) {
        return;
    }
    suspendByte = processed ? terminal->SuspendByte() : -1;
    input.SetSuspendByte(suspendByte);
    // The first picture does not wait for the answers: until they come
    // keys are legacy ones and the cursor rests on the top row; each
    // answer is taken when a poll finds it.
    NoteQuestions(terminal->Restore(), 2);  // the position and the attributes
    terminal->Write(kQueries);
    ++positionsAsked;
    queriesAskedNs = MonotonicNanoseconds();
}

void TerminalSession::TakeDeviceAnswer() {
    if (deviceAnswered && !terminal->AnswersQueries()) {
        // Its answers take this long here: over a slow link, or on a busy
        // machine, the one on the way out is waited for as long.
        terminal->SetAnswersQueries(AnswerWaitMs(MonotonicNanoseconds() - queriesAskedNs));
    }
}

void TerminalSession::TakeLateAnswers() {
    TakeDeviceAnswer();
    if (kittyAnswered && !terminal->Kitty()) {
        // Exact keys from now on, once the keyboard protocol is pushed.
        terminal->UseKitty();
        input.SetExactKeys(terminal->Entered());
        StartRelay();
    }
}

void TerminalSession::StartRelay() {
    if (relay != nullptr || !processedInput || !terminal->Entered() || (!terminal->Kitty() && suspendByte < 0)) {
        return;
    }
    relay = std::make_unique<KeyRelay>(STDIN_FILENO, suspendByte, terminal->Restore(), log.On() ? &log : nullptr);
    if (relay->ReadFd() < 0) {
        relay.reset();
        return;
    }
    input.SetFd(relay->ReadFd(), nullptr, relay.get());
}

void TerminalSession::StopRelay() {
    // Before the way out, which reads the terminal's last answers itself.
    if (relay != nullptr) {
        input.SetFd(STDIN_FILENO, &terminal->Restore());
        relay.reset();
    }
}

void TerminalSession::TakeCursorReport() {
    // Until the terminal says where its cursor is, the top row: there a
    // shrink pushes nothing.
    if (positionsAsked > 0 && reportedRow >= 0) {
        --positionsAsked;
        restingRow = reportedRow;
        renderer.SetRestingRow(restingRow);
    }
    reportedRow = -1;
}

void TerminalSession::EnterScreen() {
    // What the start file printed goes out first and moves the cursor:
    // where it is now, the terminal answers before the modes go on.
    if (terminal->Enter(kAskPosition)) {
        ++positionsAsked;
    }
    input.SetExactKeys(terminal->Kitty());
    renderer.SetRestingRow(restingRow);
    UpdateSize();
    renderer.Invalidate();
    StartRelay();
}

void TerminalSession::LeaveScreen() {
    StopRelay();
    terminal->Leave();
    input.SetExactKeys(false);
}

void TerminalSession::ReportEveryKey() {
    input.SetEveryKey(true);
    if (mode == Mode::Attached) {
        terminal->ReportEveryKey();
    }
}

void TerminalSession::UpdateSize() {
    winsize size{};
    if (ioctl(terminal->Fd(), TIOCGWINSZ, &size) == 0) {
        if (size.ws_col > 0 && size.ws_row > 0) {
            renderer.Resize(size.ws_col, size.ws_row);
            return;
        }
    } else {
        log.Failed("ioctl TIOCGWINSZ", errno);
    }
    // A terminal that does not say (a serial line) gets the grid's size.
    renderer.Resize(kGridColumns, kGridRows);
}

void TerminalSession::HandleSignals() {
    if (terminal->Signals().TakeResumed()) {
        log.Line("resumed", "");
        // The stop put the terminal back; set it up again, all of it. The
        // shell's cursor has moved while we were stopped.
        if (terminal->Entered()) {
            ++positionsAsked;
            restingRow = 0;
            renderer.SetRestingRow(restingRow);
        }
        terminal->Resume(kAskPosition);
        input.ResetDecoder();
        renderer.Invalidate();
        UpdateSize();
        Redraw();
    }
    if (terminal->Signals().TakeResized() && terminal->Entered()) {
        UpdateSize();
        Redraw();
    }
}

void TerminalSession::Redraw() {
    // A box open now repaints itself; otherwise the picture comes back.
    const MemoryScreenBuffer* shown = Shown();
    if (shown != nullptr && terminal->Entered() && !boxOpen) {
        Draw(shown->cells.data(), shown->width, shown->height);
    }
}

void TerminalSession::Draw(const CHAR_INFO* cells, int width, int height) {
    frame.clear();
    renderer.Render(cells, width, height, frame);
    if (!frame.empty()) {
        log.Frame(renderer.LastChoice(), frame.size());
        terminal->Write(frame);
    }
}

void TerminalSession::Display(MemoryScreenBuffer* picture) {
    if (mode != Mode::Attached) {
        displayed = picture;
        return;
    }
    HandleSignals();
    if (!terminal->Entered()) {
        EnterScreen();
    }
    displayed = picture;
    held.reset();
    Draw(picture->cells.data(), picture->width, picture->height);
}

void TerminalSession::RedrawIfShown(MemoryScreenBuffer* picture) {
    if (mode == Mode::Attached && terminal->Entered() && picture == displayed) {
        HandleSignals();
        Draw(picture->cells.data(), picture->width, picture->height);
    }
}

void TerminalSession::DestroyBuffer(MemoryScreenBuffer* picture) {
    if (picture == displayed) {
        // Closing the picture on show returns to the normal screen, unless
        // held: then it stays until the next.
        displayed = nullptr;
        if (holding) {
            held = std::make_unique<MemoryScreenBuffer>(*picture);
        } else if (mode == Mode::Attached) {
            LeaveScreen();
        }
    }
    buffers.Destroy(picture);
}

void TerminalSession::RaiseRequestedSignals() {
    // Keys that the keyboard protocol turned into codes do what the
    // terminal would have done with them.
    if (!processedInput || relay != nullptr) {
        // Not signals, or the relay raised them when it read them.
        interruptRequests = quitRequests = suspendRequests = 0;
        return;
    }
    for (; interruptRequests > 0; --interruptRequests) {
        SignalForeground(STDIN_FILENO, SIGINT);
    }
    for (; quitRequests > 0; --quitRequests) {
        SignalForeground(STDIN_FILENO, SIGQUIT);
    }
    for (; suspendRequests > 0; --suspendRequests) {
        // Put back before the stop, not in its handler: the shell sees its
        // job stop at once and may continue it before our handler is done.
        terminal->RestoreNow();
        SignalForeground(STDIN_FILENO, SIGTSTP);
        HandleSignals();
    }
}

DWORD TerminalSession::WaitingInput() {
    if (mode != Mode::Attached) {
        return 0;
    }
    HandleSignals();
    const std::size_t waiting = input.Poll();
    EndIfHungUp();
    TakeLateAnswers();
    TakeCursorReport();
    RaiseRequestedSignals();
    return static_cast<DWORD>(waiting);
}

bool TerminalSession::WaitInput(std::int64_t deadlineNs) {
    if (mode != Mode::Attached) {
        SleepUntilNanoseconds(deadlineNs);
        return false;
    }
    // A stop or a resize is answered before anything more is read: while
    // the loop waits, at once.
    HandleSignals();
    return input.WaitUntil(deadlineNs);
}

void TerminalSession::EndIfHungUp() {
    // The terminal is gone, but no hang-up came: the shell around us kept
    // it to itself (`trap : HUP`). End as the hang-up would have.
    if (input.Closed()) {
        raise(SIGHUP);
    }
}

DWORD TerminalSession::PeekInput(INPUT_RECORD* records, DWORD length) {
    return static_cast<DWORD>(input.Peek(records, length));
}

DWORD TerminalSession::ReadInput(INPUT_RECORD* records, DWORD length) {
    return static_cast<DWORD>(input.Take(records, length));
}

void TerminalSession::SetControlRoutine(PHANDLER_ROUTINE routine) {
    ::SetControlRoutine(routine);
}

void TerminalSession::WriteDebug(const char* text) {
    if (mode == Mode::Attached && stderrIsTerminal) {
        return;  // no one listens: the terminal shows the picture
    }
    debugLines.Write(text, std::strlen(text));
}

void TerminalSession::SetTitle(const char* title) {
    if (mode == Mode::Attached) {
        terminal->SetTitle(title);
    }
}

void TerminalSession::Hold(bool hold) {
    holding = hold;
    if (!hold) {
        held.reset();
        if (displayed == nullptr && mode == Mode::Attached && terminal->Entered()) {
            LeaveScreen();
        }
    }
}

void TerminalSession::Finish() {
    if (mode != Mode::Attached) {
        return;
    }
    mode = Mode::Finished;
    StopRelay();
    // Answers still to come are waited for once the modes are off.
    TakeDeviceAnswer();
    input.WakeOn(nullptr);
    terminal.reset();
}
