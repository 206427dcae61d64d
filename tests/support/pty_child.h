// The program under test as a child on a pseudo-terminal whose other end the
// test holds: the test plays the terminal, reads every byte the program
// writes (answering its device attributes query, unless told not to),
// compares the terminal's settings before and after and can hang it up.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

struct ChildOptions {
    int columns = 80;
    int rows = 25;
    // As a VT220-like terminal: the keyboard protocol query goes unanswered.
    bool answerDeviceAttributes = true;
    bool ignoreHangUp = false;     // started with SIGHUP ignored, as nohup does
    long addressSpaceBytes = 0;    // a memory limit (RLIMIT_AS); 0: none
    std::string extraEnvironment;  // "NAME=value", or empty
    std::string standardError;     // a file for standard error; empty: the terminal
    std::vector<std::string> launcher;  // a command that runs the program (valgrind ...)
    std::vector<std::string> arguments;  // given to the program after its name
};

class PtyChild {
public:
    // Runs `program` in `directory` with TERM=xterm-256color on a new
    // pseudo-terminal.
    PtyChild(const std::string& program, const std::string& directory, const ChildOptions& options);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads until the output holds `text` (after `from`); false on timeout.
    bool WaitForOutput(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
    // Reads for `ms` milliseconds; returns how many bytes came.
    std::size_t ReadFor(int ms);
    void Write(const std::string& bytes);
    // The terminal window changes size.
    void Resize(int columns, int rows);
    // Closes our side: the terminal hangs up.
    void HangUp();
    // Reads (while the terminal is there) until the child ends; false on
    // timeout. Status() is then its wait status.
    bool WaitForExit(int timeoutMs = 5000);
    int Status() const { return status; }
    // Whether any process of the child's session is still alive.
    bool AnythingLeft() const;
    // The terminal's settings now, and as they were before the child ran.
    termios Settings() const;
    const termios& SettingsBefore() const { return before; }

    const std::string& Output() const { return output; }
    // Hands over the output read so far and forgets it, for long runs.
    std::string DrainOutput();
    pid_t Pid() const { return pid; }
    // Sends `signal` to the child alone; false when it never started, so
    // that a -1 never reaches kill(2) as "every process".
    bool Signal(int signal) const { return pid > 0 && kill(pid, signal) == 0; }

private:
    // Reads what comes within `timeoutMs`; false if nothing came.
    bool Take(int timeoutMs);

    int master;
    pid_t pid;
    int status;
    bool ended;
    termios before;
    std::string output;
    std::size_t answered;  // output scanned for queries up to here
    bool answerDeviceAttributes;
};

// Whether two terminal settings are the same in every field that matters.
bool SameSettings(const termios& a, const termios& b);

// The steady clock in milliseconds, as the waits here count time.
std::int64_t NowMs();

