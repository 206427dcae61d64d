// The debugger output: <windows.h> on Windows, a stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

void OutputDebugStringA(const char* text);

#endif
