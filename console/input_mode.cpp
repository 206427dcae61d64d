#include "console/input_mode.h"

#include <atomic>
#include <cstdlib>

namespace {

// Written before the control handler is installed and read by it on a
// thread of the system's.
std::atomic<bool> kept{false};
std::atomic<DWORD> keptMode{0};

}  // namespace

void KeepInputMode(HANDLE input) {
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == FALSE) {
        return;  // not a console: nothing to put back
    }
    keptMode.store(mode);
    kept.store(true);
    static const bool putBackAtExit = std::atexit(PutInputModeBack) == 0;
    (void)putBackAtExit;
}

void PutInputModeBack() {
    if (kept.load()) {
        // On the way out: a console gone has no mode left to put back.
        (void)SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), keptMode.load());
    }
}

void ReleaseInputMode() {
    PutInputModeBack();
    kept.store(false);
}
