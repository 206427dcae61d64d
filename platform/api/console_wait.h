// A wait of our own, for the loop that waits between passes: until the
// performance counter reaches a reading, or until input reaches the
// console, whichever comes first. On Windows a wait on the console input
// handle beside a waitable timer (platform/system/console_wait_windows.cpp);
// elsewhere each stand-in's own: poll(2) on the terminal, a wait on the
// input ring in the browser.
#pragma once

#include <cstdint>

// Returns once QueryPerformanceCounter would read at least `deadline`, at
// once when it does already, or earlier when input that was not waiting
// before arrives (or, on the terminal, a signal that it answers). Returns
// whether it ended early. Input stays for the next poll to take.
bool WaitForConsoleInput(std::int64_t deadline);
