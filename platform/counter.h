// Stand-in for the high-resolution performance counter.
#pragma once

#include "platform/win_types.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
