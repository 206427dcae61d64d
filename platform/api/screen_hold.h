// While a ScreenHold lives, closing the screen buffer on show leaves its
// picture on the screen until another is shown, as the Windows console
// goes on showing its active buffer: one Console can end and the next
// start without the screen going back to the shell in between. The
// Windows console does so itself; the stand-ins are told.
#pragma once

#if defined(_WIN32)

class ScreenHold {
public:
    ScreenHold() {}
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
};

#else

// Holds (true) or lets go (false): letting go with no picture on show
// returns to the screen from before.
void HoldScreen(bool hold);

class ScreenHold {
public:
    ScreenHold() { HoldScreen(true); }
    ~ScreenHold() { HoldScreen(false); }
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
};

#endif
