#include "console/console.h"
#include "console/input_mode.h"

#include <atomic>

namespace {

std::atomic<void (*)()> cleanup{nullptr};

}  // namespace

void SetControlCleanup(void (*chosen)()) {
    cleanup.store(chosen);
}

BOOL WINAPI ConsoleControlHandler(DWORD ctrlType) {
    // Each event ends the process, through the system's handling or, for
    // the close, once this returns: the console gets its mode back first.
    PutInputModeBack();
    void (*last)() = cleanup.load();
    if (last != nullptr) {
        last();
    }
    return ctrlType == CTRL_CLOSE_EVENT ? TRUE : FALSE;
}
