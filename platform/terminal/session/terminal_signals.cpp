#include "platform/terminal/session/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <unistd.h>

#include "platform/system/nonblocking_pipe.h"

namespace {

// What the handlers reach: signal handlers can reach nothing else. What
// the key relay's thread reaches too is atomic, and lock-free.
struct SignalState {
    std::atomic<bool> installed{false};
    std::atomic<EmergencyRestore*> restore{nullptr};
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t resumed = 0;
    PHANDLER_ROUTINE volatile routine = nullptr;
    // Ctrl+Z read by the key relay: the handler stops the whole
    // foreground job once the terminal is back.
    std::atomic<int> stopForeground{0};
    pthread_t mainThread{};
    int wakeRead = -1;
    int wakeWrite = -1;
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<EmergencyRestore*>::is_always_lock_free,
              "the key relay and the signal handlers share these");
SignalState state;

const int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Every other signal whose default action ends the process: a closed pipe
// (standard error into `head`), a file size or CPU limit, a stray kill of
// the user's. Each also restores first. One ignored when we start (nohup,
// `trap '' PIPE`) stays ignored, as whoever started us asked.
// SIGPOLL, SIGPWR and SIGSTKFLT are not on every system.
const int kOtherFatalSignals[] = {
    SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS,
};

// The actions that ours replaced, put back when we are done: a slot for each
// signal handled, not an array over signal numbers, whose bound (NSIG) is
// not POSIX and lies below the realtime signals on some systems.
struct Replaced {
    int signal;
    struct sigaction action;
};
// Linux has 56 of them here, FreeBSD 84.
constexpr std::size_t kMostReplaced = 160;
Replaced replaced[kMostReplaced];
std::size_t replacedCount = 0;

void Wake() {
    const int saved = errno;
    const char byte = 1;
    (void)!write(state.wakeWrite, &byte, 1);
    errno = saved;
}

void RestoreNow(bool dropInFlight) {
    EmergencyRestore* restore = state.restore.load();
    if (restore != nullptr) {
        RestoreTerminalNow(*restore, dropInFlight);
    }
}

// The default action for `signal`, and the signal itself unblocked: one
// pending takes its course at once.
void ResetAndUnblock(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void DefaultAction(int signal) {
    ResetAndUnblock(signal);
    raise(signal);
}

void OnEnding(int signal) {
    DWORD event = CTRL_SHUTDOWN_EVENT;
    if (signal == SIGINT) {
        event = CTRL_C_EVENT;
    } else if (signal == SIGQUIT) {
        event = CTRL_BREAK_EVENT;
    } else if (signal == SIGHUP) {
        event = CTRL_CLOSE_EVENT;
    }
    const PHANDLER_ROUTINE routine = state.routine;
    const bool handled = routine != nullptr && routine(event) != FALSE;
    // A handled Ctrl+C or Ctrl+\ is over; a closed terminal ends the
    // process whatever its routine said, as a closed console window does.
    if (handled && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
        return;
    }
    RestoreNow(true);
    DefaultAction(signal);
}

void OnFatal(int signal) {
    RestoreNow(true);
    DefaultAction(signal);
}

bool Pending(int signal) {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

// Runs with SIGCONT blocked, so that a continue that comes meanwhile waits
// where it can be seen: kill -TSTP and kill -CONT at once, the continue
// landing while the terminal is put back. That continue is spent before the
// stop, which then must not come, or nothing would continue it.
void OnStop(int) {
    const int saved = errno;
    EmergencyRestore* restore = state.restore.load();
    const bool relayed = state.stopForeground.exchange(0) != 0 && restore != nullptr;
    // Relayed Ctrl+Z: nothing of the job has stopped yet, so the terminal
    // may still be asked. Otherwise the rest of the job may have stopped
    // already (a wrapper script stops at once), and its shell then takes the
    // terminal back: nothing may be asked or read now. Ctrl+Z, read as a
    // byte, drops what is in flight before it stops the job
    // (TerminalSession).
    RestoreNow(relayed);
    // Checked before the stop is made: making it drops a continue waiting.
    bool stop = !Pending(SIGCONT);
    if (stop) {
        // The whole job for a relayed Ctrl+Z, this process as well; the
        // signal waits here, blocked while this runs.
        const pid_t group = relayed ? tcgetpgrp(restore->inputFd) : -1;
        if (group <= 0 || killpg(group, SIGTSTP) != 0) {
            raise(SIGTSTP);
        }
        // A continue from now on drops the waiting stop itself, as the
        // system does with every stop signal.
        stop = Pending(SIGTSTP);
    }
    if (stop) {
        ResetAndUnblock(SIGTSTP);  // stops here until continued
    }
    struct sigaction action{};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    state.resumed = 1;
    Wake();
    errno = saved;
}

void OnContinue(int) {
    // Also after a stop we did not see (SIGSTOP): set everything up again.
    state.resumed = 1;
    Wake();
}

void OnResize(int) {
    state.resized = 1;
    Wake();
}

// A crash may be a stack overflow (deep recursion in C), which leaves no
// stack for the handler: it runs on a stack of its own.
alignas(16) char crashStack[64 * 1024];
stack_t previousStack;

// `blocked`, if not 0, waits while the handler runs.
void Install(int signal, void (*handler)(int), int flags = 0, int blocked = 0) {
    if (replacedCount == kMostReplaced) {
        return;  // more signals than any system has
    }
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (blocked != 0) {
        sigaddset(&action.sa_mask, blocked);
    }
    action.sa_flags = SA_RESTART | flags;
    Replaced& slot = replaced[replacedCount];
    if (sigaction(signal, &action, &slot.action) == 0) {
        slot.signal = signal;
        ++replacedCount;
    }
}

void InstallUnlessIgnored(int signal) {
    struct sigaction now{};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) {
        Install(signal, OnFatal, SA_ONSTACK);
    }
}

void Uninstall(int signal) {
    for (std::size_t slot = 0; slot < replacedCount; ++slot) {
        if (replaced[slot].signal == signal) {
            sigaction(signal, &replaced[slot].action, nullptr);
            replaced[slot] = replaced[--replacedCount];
            return;
        }
    }
}

// Drained before the flag is cleared, so a signal in between leaves its
// byte to wake the next poll. Most calls find nothing: then the pipe is not
// read (the poll that saw it readable drains it).
void DrainPipe() {
    char drain[64];
    while (read(state.wakeRead, drain, sizeof drain) > 0) {
    }
}

bool TakeFlag(volatile std::sig_atomic_t& flag) {
    if (flag == 0) {
        return false;
    }
    DrainPipe();
    flag = 0;
    return true;
}

}  // namespace

TerminalSignals::TerminalSignals(EmergencyRestore& restore) : installed(!state.installed.load()) {
    if (!installed) {
        return;
    }
    state.installed.store(true);
    state.restore.store(&restore);
    state.mainThread = pthread_self();
    int fds[2];
    if (OpenNonBlockingPipe(fds)) {
        state.wakeRead = fds[0];
        state.wakeWrite = fds[1];
    }
    for (int signal : kEndingSignals) {
        Install(signal, OnEnding);
    }
    stack_t crash{};
    crash.ss_sp = crashStack;
    crash.ss_size = sizeof crashStack;
    sigaltstack(&crash, &previousStack);
    for (int signal : kCrashSignals) {
        Install(signal, OnFatal, SA_ONSTACK);
    }
    for (int signal : kOtherFatalSignals) {
        InstallUnlessIgnored(signal);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        InstallUnlessIgnored(signal);
    }
#endif
    Install(SIGTSTP, OnStop, 0, SIGCONT);
    Install(SIGCONT, OnContinue);
    Install(SIGWINCH, OnResize);
}

TerminalSignals::~TerminalSignals() {
    if (!installed) {
        return;
    }
    for (int signal : kEndingSignals) {
        Uninstall(signal);
    }
    for (int signal : kCrashSignals) {
        Uninstall(signal);
    }
    for (int signal : kOtherFatalSignals) {
        Uninstall(signal);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        Uninstall(signal);
    }
#endif
    sigaltstack(&previousStack, nullptr);
    Uninstall(SIGTSTP);
    Uninstall(SIGCONT);
    Uninstall(SIGWINCH);
    close(state.wakeRead);
    close(state.wakeWrite);
    state.wakeRead = -1;
    state.wakeWrite = -1;
    state.restore.store(nullptr);
    state.installed.store(false);
}

int TerminalSignals::WakeFd() const {
    return installed ? state.wakeRead : -1;
}

void TerminalSignals::DrainWake() {
    if (installed) {
        DrainPipe();
    }
}

bool TerminalSignals::TakeResized() {
    return installed && TakeFlag(state.resized);
}

bool TerminalSignals::TakeResumed() {
    return installed && TakeFlag(state.resumed);
}

// Without `all`: the signals whose handlers set the terminal up again
// afterwards. Those that end the process stay open: a write stuck on a
// stalled terminal must not keep Ctrl+C from working, and the restore they
// write begins by cancelling any sequence a cut frame left open.
SignalBlock::SignalBlock(bool all) {
    sigset_t set;
    sigemptyset(&set);
    if (all) {
        sigfillset(&set);
    } else {
        sigaddset(&set, SIGTSTP);
        sigaddset(&set, SIGCONT);
        sigaddset(&set, SIGWINCH);
    }
    sigprocmask(SIG_BLOCK, &set, &before);
}

SignalBlock::~SignalBlock() {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SignalForeground(int fd, int signal) {
    const pid_t group = tcgetpgrp(fd);
    if (group <= 0 || killpg(group, signal) != 0) {
        raise(signal);
    }
}

bool TerminalRestorable() {
    const EmergencyRestore* restore = state.restore.load();
    return restore != nullptr && restore->needed.load() != 0;
}

bool BeginTerminalRead() {
    EmergencyRestore* restore = state.restore.load();
    if (restore == nullptr) {
        return false;
    }
    // Said before `needed` is looked at, as a restore clears `needed` before
    // it looks at this: either the restore waits for this read, or this
    // read sees the restore and does not begin.
    restore->relayReading.store(1);
    if (restore->needed.load() == 0) {
        restore->relayReading.store(0);
        return false;
    }
    return true;
}

void EndTerminalRead() {
    EmergencyRestore* restore = state.restore.load();
    if (restore != nullptr) {
        restore->relayReading.store(0);
    }
}

void StopForegroundAfterRestore() {
    if (!state.installed.load()) {
        return;
    }
    state.stopForeground.store(1);
    pthread_kill(state.mainThread, SIGTSTP);
}

void SetControlRoutine(PHANDLER_ROUTINE routine) {
    state.routine = routine;
}
