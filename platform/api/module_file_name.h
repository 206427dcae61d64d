// GetModuleFileNameA, the path of the running executable: <windows.h> on
// Windows, a stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include "platform/api/win_types.h"

// Fills `fileName` with the executable's path (zero-terminated, cut to
// `size` - 1 bytes) and returns its length, or 0 when it cannot be told.
DWORD GetModuleFileNameA(void* module, char* fileName, DWORD size);

#endif
