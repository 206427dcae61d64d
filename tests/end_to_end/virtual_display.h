// A virtual X server of our own, on the first free display, for the tests
// that run the program in a real X terminal.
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
