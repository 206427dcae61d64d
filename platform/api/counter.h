// The high-resolution performance counter: <windows.h> on Windows, a
// stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include "platform/api/win_types.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

#endif
