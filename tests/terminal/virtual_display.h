// A virtual X server of our own (Xvfb) for runs of the program in real X
// terminals, on the first free display.
#pragma once

#include <string>
#include <sys/types.h>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", or empty when Xvfb did not start.
    std::string display;

private:
    pid_t pid;
};
