// What a game that reads every key tells the page: from then on the page
// writes every key by its place on the keyboard and the text it types,
// and keeps the game's keys from the browser; and which keys its touch
// screen shows. Handed over without waiting; the page frees the copy.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/api/game_keys.h"

void ReportEveryKey() {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.gridhostEveryKey(); });
}

void OfferTouchKeys(const char* names) {
    const std::size_t length = std::strlen(names);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, names, length + 1);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.gridhostTouchKeys($0, $1); }, copy, length);
}
