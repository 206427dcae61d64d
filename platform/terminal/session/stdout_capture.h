// Keeps what the process writes to standard output while the terminal shows
// the picture (see kept_output.h), so that it can be shown on the normal
// screen afterwards, as the console leaves it on the screen buffer that was
// active before. Standard output becomes a pipe that a thread of its own
// empties into the kept output's file as it comes, whatever the script
// does meanwhile.
#pragma once

#include <thread>

#include "platform/terminal/session/kept_output.h"

class StdoutCapture {
public:
    // Sends standard output (descriptor 1) into `kept` from now on;
    // `kept` must outlive this object.
    explicit StdoutCapture(KeptOutput& kept);
    // The errno of the call that kept standard output from being kept
    // aside (then it goes where it went), 0 when it is.
    int Failure() const { return failure; }
    // Stops the thread and sends standard output back where it went
    // before; what was not collected by then is dropped.
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

private:
    void Copy();

    KeptOutput& kept;
    int savedFd;
    int failure;
    int stopRead;
    int stopWrite;
    std::thread thread;
};
