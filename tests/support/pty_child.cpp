#include "tests/support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PtyChild::PtyChild(const std::string& program, const std::string& directory, const ChildOptions& options)
    : master(-1),
      pid(-1),
      status(0),
      ended(false),
      before{},
      answered(0),
      answerDeviceAttributes(options.answerDeviceAttributes) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    // The settings are read before the child exists, which changes them.
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return;
    }
    tcgetattr(slave, &before);
    pid = fork();
    if (pid == 0) {
        close(master);
        if (login_tty(slave) != 0) {
            _exit(126);
        }
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        setenv("TERM", "xterm-256color", 1);
        if (!options.extraEnvironment.empty()) {
            putenv(const_cast<char*>(options.extraEnvironment.c_str()));
        }
        if (!options.standardError.empty()) {
            const int err = open(options.standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0) {
                _exit(126);
            }
            close(err);
        }
        if (options.ignoreHangUp) {
            signal(SIGHUP, SIG_IGN);
        }
        if (options.addressSpaceBytes > 0) {
            rlimit limit{static_cast<rlim_t>(options.addressSpaceBytes),
                         static_cast<rlim_t>(options.addressSpaceBytes)};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> arguments;
        for (const std::string& word : options.launcher) {
            arguments.push_back(const_cast<char*>(word.c_str()));
        }
        arguments.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& word : options.arguments) {
            arguments.push_back(const_cast<char*>(word.c_str()));
        }
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    close(slave);
}

PtyChild::~PtyChild() {
    if (!ended && pid > 0) {
        // Its whole group: a program under a launcher (a shell) as well.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (master >= 0) {
        close(master);
    }
}

bool PtyChild::Take(int timeoutMs) {
    if (master < 0) {
        return false;
    }
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) <= 0) {
        return false;
    }
    char bytes[65536];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) {
        // The child's side is closed: no busy wait on the hang-up.
        if (got < 0 && errno != EINTR && errno != EAGAIN) {
            usleep(static_cast<useconds_t>(std::min(timeoutMs, 10)) * 1000);
        }
        return false;
    }
    output.append(bytes, static_cast<std::size_t>(got));
    if (!answerDeviceAttributes) {
        return true;
    }
    // Answer the device attributes query as a VT220-like terminal does; the
    // keyboard protocol query goes unanswered.
    std::size_t query;
    while ((query = output.find("\x1b[c", answered)) != std::string::npos) {
        answered = query + 3;
        Write("\x1b[?62;22c");
    }
    return true;
}

bool PtyChild::WaitForOutput(const std::string& text, int timeoutMs, std::size_t from) {
    const std::int64_t deadline = NowMs() + timeoutMs;
    while (output.find(text, from) == std::string::npos) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) {
            return false;
        }
        Take(static_cast<int>(left));
    }
    return true;
}

std::size_t PtyChild::ReadFor(int ms) {
    const std::size_t start = output.size();
    const std::int64_t deadline = NowMs() + ms;
    for (std::int64_t left = ms; left > 0; left = deadline - NowMs()) {
        Take(static_cast<int>(left));
    }
    return output.size() - start;
}

std::string PtyChild::DrainOutput() {
    // The last two bytes stay: a query cut there is answered once its end
    // arrives, and two bytes cannot hold a whole one answered before.
    const std::size_t keep = std::min<std::size_t>(output.size(), 2);
    std::string drained = output.substr(0, output.size() - keep);
    output.erase(0, output.size() - keep);
    answered = 0;
    return drained;
}

void PtyChild::Write(const std::string& bytes) {
    if (master >= 0) {
        ssize_t ignored = write(master, bytes.data(), bytes.size());
        (void)ignored;
    }
}

void PtyChild::Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
}

void PtyChild::HangUp() {
    close(master);
    master = -1;
}

bool PtyChild::WaitForExit(int timeoutMs) {
    const std::int64_t deadline = NowMs() + timeoutMs;
    while (!ended) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = true;
            break;
        }
        if (NowMs() >= deadline) {
            return false;
        }
        if (master >= 0) {
            Take(10);
        } else {
            usleep(10 * 1000);
        }
    }
    while (Take(0)) {
        // what is still in the terminal
    }
    return true;
}

bool PtyChild::AnythingLeft() const {
    // The child led a session and process group of its own.
    return kill(-pid, 0) == 0 || errno != ESRCH;
}

termios PtyChild::Settings() const {
    termios now{};
    tcgetattr(master, &now);
    return now;
}

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}


