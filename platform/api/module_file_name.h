// GetModuleFileNameA, the path of the running executable: <windows.h> on
// Windows, a stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>

// Windows tells a program its own path.
inline void NoteProgramArgument(const char*) {}
#else

#include "platform/api/win_types.h"

// Fills `fileName` with the executable's path (zero-terminated, cut to
// `size` - 1 bytes) and returns its length, or 0 when it cannot be told.
DWORD GetModuleFileNameA(void* module, char* fileName, DWORD size);

// Told argv[0] first thing, while the working directory is still the one
// the program was started in: where the system cannot tell a program its
// own path, GetModuleFileNameA finds it from this.
void NoteProgramArgument(const char* argv0);

#endif
