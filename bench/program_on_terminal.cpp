#include "bench/program_on_terminal.h"

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "bench/pseudo_terminal.h"

namespace {

// A frame that has not come after this long is a failure, not a sample.
constexpr auto kGiveUp = std::chrono::seconds(2);

// The end of a synchronized update: everything before it is one whole frame.
const std::string kFrameEnd = "\x1b[?2026l";

}  // namespace

ProgramOnTerminal::ProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     int columns, int rows, bool answers)
    : master(-1), child(-1), columns(columns), screen(columns, rows), matched(0) {
    if (answers) {
        screen.SendAnswersTo(Answer, this);
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

ProgramOnTerminal::~ProgramOnTerminal() {
    if (child > 0) {
        Send("\r");  // Enter ends the benchmarks' own scripts
        const auto deadline = Clock::now() + kGiveUp;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            ReadUntil(Clock::now() + std::chrono::milliseconds(5));
        }
    }
    if (master >= 0) {
        close(master);
    }
}

void ProgramOnTerminal::Send(const std::string& bytes) {
    WriteWhole(master, bytes.data(), bytes.size());
}

ProgramOnTerminal::Clock::time_point ProgramOnTerminal::ReadUntil(Clock::time_point deadline, int column,
                                                                  int row) {
    char buffer[65536];
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            return {};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd ready{master, POLLIN, 0};
        const int waiting = poll(&ready, 1, static_cast<int>(left.count()) + 1);
        if (waiting <= 0) {
            continue;
        }
        const ssize_t count = read(master, buffer, sizeof buffer);
        const auto readAt = Clock::now();
        if (count <= 0) {
            return {};  // the program has gone
        }
        if (Show(buffer, static_cast<std::size_t>(count), column, row)) {
            return readAt;
        }
    }
}

std::string ProgramOnTerminal::Row(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        const std::uint32_t code = screen.Cell(column, row).chars[0];
        text += code == 0 ? ' ' : code < 0x80 ? static_cast<char>(code) : '?';
    }
    return text;
}

double ProgramOnTerminal::CpuSeconds() const {
    // Each thread's time on a processor, in nanoseconds, as the scheduler
    // counts it: finer than the clock ticks of /proc/PID/stat.
    double seconds = 0.0;
    const std::string tasks = "/proc/" + std::to_string(child) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) {
        return 0.0;
    }
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0.0;
        if (stat >> nanoseconds) {
            seconds += nanoseconds / 1e9;
        }
    }
    closedir(folder);
    return seconds;
}

void ProgramOnTerminal::Answer(const char* bytes, std::size_t length, void* self) {
    const ProgramOnTerminal* terminal = static_cast<const ProgramOnTerminal*>(self);
    WriteWhole(terminal->master, bytes, length);
}

bool ProgramOnTerminal::Show(const char* bytes, std::size_t length, int column, int row) {
    bool shown = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i) {
        matched = bytes[i] == kFrameEnd[matched] ? matched + 1 : (bytes[i] == kFrameEnd[0] ? 1 : 0);
        if (matched == kFrameEnd.size()) {
            matched = 0;
            screen.Feed(bytes + from, i + 1 - from);
            from = i + 1;
            shown = shown || (column >= 0 && screen.Cell(column, row).chars[0] == '@');
        }
    }
    screen.Feed(bytes + from, length - from);
    return shown;
}
