/*
 * Sleeps on the hidden word, checking it again after each wake.
 */
#include "platform/web/page_visibility.h"

#include <emscripten/threading.h>

#include <cmath>

void WaitWhileHidden(PageVisibility& visibility) {
    while (visibility.hidden.load(std::memory_order_acquire) != 0) {
        // Returns at once if the word is no longer 1, so a change just before the wait is not
        // missed.
        emscripten_futex_wait(&visibility.hidden, 1, INFINITY);
    }
}
