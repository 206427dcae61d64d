// The terminal's end, seen from a thread of its own. When the terminal goes
// away the program's thread usually hears of it at once (the hang-up's
// signal) or at its next read. A script busy for good (`while true do
// end`) reads nothing, though, and where the signal cannot reach a handler
// (ignored, as under nohup, or held, as ThreadSanitizer holds signals
// until the thread next calls the library) nothing else would end the
// program: it would spin on, its terminal gone. So this thread waits for
// the terminal to hang up, and if the process still runs a while later,
// ends it as a hang-up does.
#pragma once

#include <thread>

class HangUpWatch {
public:
    // Watches `terminalFd`, the terminal's input.
    explicit HangUpWatch(int terminalFd);
    // Watches no more.
    ~HangUpWatch();
    HangUpWatch(const HangUpWatch&) = delete;
    HangUpWatch& operator=(const HangUpWatch&) = delete;

private:
    void Run();

    int terminalFd;
    int stopRead;
    int stopWrite;
    std::thread thread;
};
