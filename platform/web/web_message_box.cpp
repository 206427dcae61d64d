// The message box is a dialog of the page. The program's thread asks the
// page's thread to show it and sleeps until the page marks it dismissed.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/api/message_box.h"

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    // The page sets this to 1 and wakes the waiter. Both strings stay alive
    // meanwhile, since this thread does nothing else until then.
    std::atomic<std::uint32_t> dismissed{0};
    MAIN_THREAD_ASYNC_EM_ASM({ Module.gridhostMessageBox($0, $1, $2, $3, $4, $5); },
                             shownText, std::strlen(shownText), shownCaption,
                             std::strlen(shownCaption), type, &dismissed);
    while (dismissed.load() == 0) {
        emscripten_futex_wait(&dismissed, 0, INFINITY);
    }
    return IDOK;
}
