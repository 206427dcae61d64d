// On Windows: <windows.h> itself. Elsewhere: the basic Windows types that
// our stand-ins of the console, counter, debugger output and message box
// calls take and return, with the same widths as on Windows so that record
// layouts stay the same.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using CHAR = char;
using WCHAR = std::uint16_t;  // one UTF-16 code unit, as on Windows
using HANDLE = void*;
using HWND = void*;
// What CreateConsoleScreenBuffer returns when it fails.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// The calling convention of system callbacks; the default one here.
#define WINAPI

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

#endif
