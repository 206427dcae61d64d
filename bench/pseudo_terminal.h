// A pseudo-terminal for a renderer to write into, with a thread that drains
// and counts what reaches the other side, so that a writer never blocks on
// a full buffer and every frame's bytes can be told apart.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class PseudoTerminal {
public:
    // A raw terminal of the given size (output passes unchanged).
    PseudoTerminal(int columns, int rows);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The side a program uses as its terminal.
    int Terminal() const { return slave; }
    // The side the terminal emulator would read from and type into.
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
    void Drain();

    int master;
    int slave;
    bool failed;
    std::mutex mutex;
    std::condition_variable markerSeen;
    std::uint64_t markers;       // markers seen by the drain thread
    std::uint64_t bytes;         // bytes before the latest marker
    std::uint64_t settledBytes;  // `bytes` at the previous Settle
    // Copies of the terminal side may outlive this object (a program's
    // standard streams), so the drain thread is told to stop.
    std::atomic<bool> stopping;
    std::thread drain;
};

// Writes all of `size` bytes, retrying short writes and EINTR; false on
// any other failure.
bool WriteWhole(int fd, const char* data, std::size_t size);
