// CPU time of the calling thread: what rendering and writing cost, never
// what reading the pseudo-terminal on its other side costs.
#pragma once

#include <time.h>

inline double ThreadCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
