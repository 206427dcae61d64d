#include "tests/terminal/pty_terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

PtyTerminal::PtyTerminal(const std::string& directory, const std::string& program)
    : master(-1), child(-1), exited(false) {
    winsize size{};
    size.ws_col = 90;
    size.ws_row = 30;
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        const int error = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(error, STDERR_FILENO);
        setenv("TERM", "xterm-256color", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

PtyTerminal::~PtyTerminal() {
    if (child > 0 && !exited) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (master >= 0) {
        close(master);
    }
}

void PtyTerminal::ReadFor(int ms) {
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, ms) <= 0) {
        return;
    }
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got > 0) {
        output.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
        usleep(ms * 1000);  // the other end is closed
    }
}

bool PtyTerminal::WaitFor(const std::string& text, int timeoutMs, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        ReadFor(10);
    }
    return true;
}

void PtyTerminal::Drain(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        ReadFor(10);
    }
}

void PtyTerminal::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = write(master, bytes.data() + sent, bytes.size() - sent);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

int PtyTerminal::WaitForExit(int timeoutMs) {
    for (int waited = 0;; waited += 10) {
        ReadFor(0);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            Drain(50);
            return status;
        }
        if (waited >= timeoutMs) {
            return -1;
        }
        usleep(10 * 1000);
    }
}
