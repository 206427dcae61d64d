#include "tests/end_to_end/tmux_pane.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

int counter = 0;

}  // namespace

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, got);
    }
    pclose(pipe);
    return output;
}

TmuxPane::TmuxPane(const std::string& directory, const std::string& command, int columns, int rows) {
    socket = "gridhost-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    configuration = directory + "/tmux.conf";
    WriteFile(configuration, "set -g status off\n");
    // A shell holds the pane open after the command, so that its last
    // output, its modes and its exit status can be read; its traps are
    // reset in the command, which gets the default signal actions. It
    // reads its terminal until that goes away, which ends it even when a
    // hang-up does not (a command that traps HUP keeps it from the shell).
    // A command killed in the middle of an escape sequence leaves the
    // terminal's parser inside it, which would swallow the status line: a
    // CAN first puts it back in its ground state, and shows nothing.
    const std::string shell = "trap : INT QUIT TERM TSTP; " + command +
                              "; status=$?; printf '\\030'; echo \"[exit $status]\"; while read -r line; do :; done";
    Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -c " + Quote(directory) + " " + Quote("sh -c " + Quote(shell)));
}

TmuxPane::~TmuxPane() {
    Tmux("kill-server");
}

std::string TmuxPane::Tmux(const std::string& arguments) {
    return RunCommand("tmux -L " + socket + " -f " + Quote(configuration) + " " + arguments + " 2>/dev/null");
}

std::string TmuxPane::Capture(bool escapes) {
    return Tmux(std::string("capture-pane -p -N -t main") + (escapes ? " -e" : ""));
}

std::string TmuxPane::Format(const std::string& format) {
    return Trim(Tmux("display-message -p -t main " + Quote(format)));
}

void TmuxPane::SendKeys(const std::string& keys) {
    Tmux("send-keys -t main " + keys);
}

void TmuxPane::SendBytes(const std::string& bytes) {
    std::string hex;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, " %02x", byte);
        hex += digits;
    }
    Tmux("send-keys -t main -H" + hex);
}

void TmuxPane::Resize(int columns, int rows) {
    Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxPane::Kill() {
    Tmux("kill-pane -t main");
}

bool TmuxPane::WaitForText(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (Capture().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool TmuxPane::WaitForFormat(const std::string& format, const std::string& value, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (Format(format) == value) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool TmuxPane::WaitForExit(int timeoutMs) {
    return WaitForText("[exit ", timeoutMs);
}

int TmuxPane::ExitStatus() {
    const std::string screen = Capture();
    const std::size_t at = screen.rfind("[exit ");
    return at == std::string::npos ? -1 : std::atoi(screen.c_str() + at + 6);
}

std::string TmuxPane::Modes() {
    return Format("alt=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag} motion=#{mouse_all_flag} "
                  "sgr=#{mouse_sgr_flag} keypad=#{keypad_flag} wrap=#{wrap_flag}");
}

int TmuxPane::Pid() {
    const std::string pid = RunCommand("pgrep -P " + Format("#{pane_pid}") + " | head -1");
    return pid.empty() ? -1 : std::atoi(pid.c_str());
}

bool TmuxPane::Signal(int signal) {
    const int pid = Pid();
    return pid > 1 && kill(pid, signal) == 0;
}
