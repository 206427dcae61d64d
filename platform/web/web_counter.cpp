// The counter is the browser's monotonic clock, in microseconds.
#include <emscripten/emscripten.h>

#include "platform/api/counter.h"

namespace {

constexpr double kTicksPerMillisecond = 1000.0;

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = static_cast<std::int64_t>(kTicksPerMillisecond * 1000.0);
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = static_cast<std::int64_t>(emscripten_get_now() * kTicksPerMillisecond);
    return TRUE;
}
