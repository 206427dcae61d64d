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
#include <thread>

#include "platform/terminal/session/emergency_restore.h"

class KeyRelay {
public:
    // Starts reading `terminalFd`, the terminal's input, where
    // `suspendByte` (or -1) is Ctrl+Z's byte; the replies among what it
    // reads are noted in `restore` (see NoteTerminalBytes).
    KeyRelay(int terminalFd, int suspendByte, EmergencyRestore& restore);
    // Stops the thread; bytes it read and nobody took are dropped.
    ~KeyRelay();
    KeyRelay(const KeyRelay&) = delete;
    KeyRelay& operator=(const KeyRelay&) = delete;

    // Where the bytes come out (non-blocking); at its end once the
    // terminal is gone. -1 if the relay could not start.
    int ReadFd() const { return pipeRead; }

private:
    void Run();

    int terminalFd;
    int suspendByte;
    EmergencyRestore& restore;
    int pipeRead;
    int pipeWrite;
    int stopRead;
    int stopWrite;
    std::thread thread;
};
