// A real terminal for end-to-end runs: one tmux server of our own with one
// pane running a command, whose screen, modes and exit we can read and
// whose input we can write.
#pragma once

#include <string>

#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/scratch_directory.h"

// Runs a shell command, returns what it wrote to standard output.
std::string RunCommand(const std::string& command);

class TmuxPane {
public:
    // Starts the shell command `command` in `directory`, in a pane of
    // `columns` x `rows` that stays on screen after it ends.
    TmuxPane(const std::string& directory, const std::string& command, int columns, int rows);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // The pane's text, row by row; with `escapes`, with its colours too.
    std::string Capture(bool escapes = false);
    // A tmux format expanded for the pane, e.g. "#{alternate_on}".
    std::string Format(const std::string& format);
    // tmux key names ("Enter", "C-c") or, with SendBytes, raw bytes.
    void SendKeys(const std::string& keys);
    void SendBytes(const std::string& bytes);
    void Resize(int columns, int rows);
    // Closes the pane: its terminal hangs up.
    void Kill();

    // Polls until the capture contains `text`; false after `timeoutMs`.
    bool WaitForText(const std::string& text, int timeoutMs = 5000);
    bool WaitForFormat(const std::string& format, const std::string& value, int timeoutMs = 5000);
    // Polls until the command has ended; false after `timeoutMs`.
    // ExitStatus is its status as the shell tells it (128 + n for signal n).
    bool WaitForExit(int timeoutMs = 5000);
    int ExitStatus();
    // The pane's alternate screen, cursor, mouse, keypad and autowrap
    // flags as "alt=.. cursor=.. mouse=.. ...", for comparing states.
    std::string Modes();
    // The process running in the pane; -1 when there is none.
    int Pid();
    // Sends `signal` to the pane's process alone; false when there is
    // none, so that a -1 never reaches kill(2) as "every process".
    bool Signal(int signal);

private:
    std::string Tmux(const std::string& arguments);
    std::string socket;
    std::string configuration;
};
