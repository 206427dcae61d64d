// Keeps what the process writes to standard output while the terminal shows
// the picture, in an anonymous file (in memory where the system has one),
// so that it can be shown on the normal screen afterwards, as the console
// leaves it on the screen buffer that was active before.
#pragma once

class StdoutCapture {
public:
    // Sends standard output (descriptor 1) into the file from now on.
    StdoutCapture();
    // Sends standard output back where it went before.
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // The file that holds the output, for reading with pread; -1 if none.
    int FileFd() const { return fileFd; }

private:
    int fileFd;
    int savedFd;
};
