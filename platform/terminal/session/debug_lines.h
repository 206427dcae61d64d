// Debug output on standard error that never holds the frame loop: when
// nobody reads the pipe it goes into (or the terminal it goes to cannot
// take more), whole lines are dropped, as a debugger's output is dropped
// when no debugger listens, and counted; the count is said on the first
// line that gets through again, and at the end.
#pragma once

#include <cstddef>

class DebugLines {
public:
    DebugLines();
    // Says what was dropped, if it can, and lets go of its descriptor.
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    // One piece of a line: WriteDebug hands on the text, then "\n".
    void Write(const char* text, std::size_t length);

private:
    void Open();
    // Writes all of it without waiting long; false if nothing went.
    bool TryWrite(const char* data, std::size_t length);
    bool SayDropped();

    int fd;            // standard error, or a non-blocking way into its pipe
    bool ownFd;
    bool opened;
    bool atLineStart;
    bool dropping;     // the rest of this line goes too
    long droppedLines;
};
