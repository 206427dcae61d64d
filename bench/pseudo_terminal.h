// A pseudo-terminal for a renderer to write into, read by a process of its
// own as a terminal emulator reads it: a forked child drains the other side
// and counts what comes through, so that a writer never blocks on a full
// buffer, pays the kernel's real cost of waking a reader in another
// process, and every frame's bytes can be told apart.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class PseudoTerminal {
public:
    // A raw terminal of the given size (output passes unchanged).
    PseudoTerminal(int columns, int rows);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The side a program uses as its terminal.
    int Terminal() const { return slave; }
    // The side the terminal emulator types into (the reader process reads
    // everything the terminal side writes).
    int Emulator() const { return master; }

    // Writes all of `bytes` to the terminal side.
    void Write(const std::string& bytes);
    // Waits until everything written so far has come through and returns
    // the bytes that came through since the previous call.
    std::size_t Settle();
    // The terminal could not be opened, a write failed or a frame never
    // came through; the figures are then worthless.
    bool Failed() const { return failed; }

private:
    int master;
    int slave;
    int counts;   // the reader's byte count at each marker, 8 bytes apiece
    int control;  // closed to tell the reader to stop
    pid_t reader;
    std::uint64_t settled;  // the reader's count at the previous Settle
    bool failed;
};

// Writes all of `size` bytes, retrying short writes and EINTR; false on
// any other failure.
bool WriteWhole(int fd, const char* data, std::size_t size);
