// The real program on the slave side of a pseudo-terminal whose other side
// the benchmark plays as a terminal emulator: every byte the program writes
// is read into libvterm, which answers its start-up queries (unless told
// not to), and frames are told apart by the end of their synchronized
// update.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/emulated_screen.h"

class ProgramOnTerminal {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `program` with `arguments` in the current folder on a
    // `columns` x `rows` terminal. With `answers`, libvterm's answers to
    // the program's queries are sent back; without, the terminal never
    // answers.
    ProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments, int columns,
                      int rows, bool answers = true);
    // Ends the program with Enter (or, after a while, SIGKILL) and waits for
    // it, reading meanwhile.
    ~ProgramOnTerminal();
    ProgramOnTerminal(const ProgramOnTerminal&) = delete;
    ProgramOnTerminal& operator=(const ProgramOnTerminal&) = delete;

    bool Started() const { return child > 0; }
    pid_t Pid() const { return child; }

    void Send(const std::string& bytes);

    // Reads and shows what comes until `deadline`. Returns the time of the
    // first read that completed a frame showing '@' at (column, row),
    // 0-based, or nothing (a default time point) if none did.
    Clock::time_point ReadUntil(Clock::time_point deadline, int column = -1, int row = -1);

    // Row `row` of the screen as its characters (ASCII; others as '?').
    std::string Row(int row) const;

    // The CPU time the program's threads have had so far, in seconds.
    double CpuSeconds() const;

private:
    static void Answer(const char* bytes, std::size_t length, void* self);
    // Feeds the bytes to the emulator a frame at a time; true when a frame
    // that ends in them shows the mark at (column, row).
    bool Show(const char* bytes, std::size_t length, int column, int row);

    int master;
    pid_t child;
    int columns;
    EmulatedScreen screen;
    std::size_t matched;  // bytes of the frame's end matched so far
};
