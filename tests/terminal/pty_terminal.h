// The program on a pseudo-terminal whose other end the test holds: the test
// plays the terminal, reads every byte the program writes and answers its
// queries as a chosen terminal would.
#pragma once

#include <string>
#include <sys/types.h>

class PtyTerminal {
public:
    // Runs `program` in `directory` with TERM=xterm-256color on a terminal
    // of 90 x 30; its standard error goes to `directory`/stderr.txt.
    PtyTerminal(const std::string& directory, const std::string& program);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Reads until everything written so far contains `text` after
    // position `from`; false after `timeoutMs`.
    bool WaitFor(const std::string& text, int timeoutMs = 3000, std::size_t from = 0);
    // Reads for `ms` milliseconds.
    void Drain(int ms);
    void Send(const std::string& bytes);
    // Waits for the program to end; the wait status, or -1 on a timeout.
    int WaitForExit(int timeoutMs = 5000);
    const std::string& Output() const { return output; }

private:
    void ReadFor(int ms);
    int master;
    pid_t child;
    std::string output;
    bool exited;
};
