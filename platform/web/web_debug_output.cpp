// Debugger output goes to the page, which prints each line to the browser's
// console and to its debug panel. The text is copied and handed over without
// waiting; the page frees the copy.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/api/debug_output.h"

void OutputDebugStringA(const char* text) {
    if (text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, text, length + 1);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.gridhostDebugOutput($0, $1); }, copy, length);
}
