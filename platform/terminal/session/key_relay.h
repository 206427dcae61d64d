// Under kitty's keyboard protocol Ctrl+C, Ctrl+\ and Ctrl+Z reach us as key
// codes, and Ctrl+Z always as its byte (the raw settings leave it to us),
// not as the signals the terminal's driver would send; the frame loop
// reads them only when it polls: a script busy for seconds would hold them
// that long. Meanwhile a thread of the terminal's side reads the terminal
// instead: it raises what those keys stand for at once
// and hands every byte on, unchanged, through a pipe that the input side
// reads as it read the terminal. The thread touches nothing else; the
// script and the Console stay on their one thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/terminal/input/input_decoder.h"

#include "platform/terminal/session/emergency_restore.h"
#include "platform/terminal/session/session_log.h"

class KeyRelay {
public:
    // Starts reading `terminalFd`, the terminal's input, where
    // `suspendByte` (or -1) is Ctrl+Z's byte; the replies among what it
    // reads are noted in `restore` (see NoteTerminalBytes).
    // Failed calls go to `log` when given (it outlives the relay).
    KeyRelay(int terminalFd, int suspendByte, EmergencyRestore& restore, SessionLog* log = nullptr);
    // Stops the thread; bytes it read and nobody took are dropped.
    ~KeyRelay();
    KeyRelay(const KeyRelay&) = delete;
    KeyRelay& operator=(const KeyRelay&) = delete;

    // Where the bytes come out (non-blocking); at its end once the
    // terminal is gone. -1 if the relay could not start.
    int ReadFd() const { return pipeRead; }

    // When `count` bytes of what came out, from the `from`th on (0 is the
    // first byte ever), came from the terminal, as the runs of `out`
    // (ends counted from `from`): the time of the read that took each.
    // The relay reads at once what comes, so that the input side, reading
    // it only at its polls, still knows when each key came.
    void Arrivals(std::uint64_t from, std::size_t count, std::vector<ArrivalRun>& out) const;

private:
    void Run();
    // Notes that the bytes up to `end` came at `ns`.
    void NoteArrival(std::uint64_t end, std::int64_t ns);

    int terminalFd;
    int suspendByte;
    SessionLog* log;
    EmergencyRestore& restore;
    int pipeRead;
    int pipeWrite;
    int stopRead;
    int stopWrite;
    // Of the latest kArrivals reads, the count of bytes read up to and with
    // it, and its time; `arrivals` counts the reads noted. Written by the
    // thread, read by the input side.
    static constexpr std::size_t kArrivals = 256;
    std::atomic<std::uint64_t> arrivalEnds[kArrivals];
    std::atomic<std::int64_t> arrivalTimes[kArrivals];
    std::atomic<std::uint64_t> arrivals;
    std::thread thread;
};
