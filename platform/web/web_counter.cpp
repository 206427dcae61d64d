// The counter is the browser's monotonic clock, in microseconds. While the
// page is hidden, reading it waits until the page is shown: a hidden page
// costs nothing, and the frame loop, which reads the counter at every
// pass, finds the time gone by as after a message box (one step, and the
// next draw a frame after it).
#include "platform/web/web_counter.h"

#include <emscripten/emscripten.h>

#include "platform/api/counter.h"
#include "platform/web/page_link.h"

std::int64_t CounterNow() {
    return static_cast<std::int64_t>(emscripten_get_now() * kCounterTicksPerMillisecond);
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = static_cast<std::int64_t>(kCounterTicksPerMillisecond * 1000.0);
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    WaitWhileHidden(PageShown());
    count->QuadPart = CounterNow();
    return TRUE;
}
