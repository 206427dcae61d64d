// The performance counter: the monotonic clock, in nanoseconds.
#include "platform/api/counter.h"

#include <ctime>

#include "platform/terminal/session/monotonic_clock.h"

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntilNanoseconds(std::int64_t deadline) {
    // A relative sleep, resumed after a signal: every system has it.
    for (std::int64_t left = deadline - MonotonicNanoseconds(); left > 0;
         left = deadline - MonotonicNanoseconds()) {
        const timespec pause{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        nanosleep(&pause, nullptr);
    }
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}
