// The performance counter: the monotonic clock, in nanoseconds.
#include "platform/counter.h"

#include "platform/terminal/terminal_session.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}
