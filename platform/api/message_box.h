// The modal message box: <windows.h> on Windows, a stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include "platform/api/win_types.h"

constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr int IDOK = 1;

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

#endif
