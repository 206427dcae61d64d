// The Windows console calls the Console uses. On Windows: <windows.h>.
// Elsewhere a stand-in with the Windows names and record layouts, of which
// each program picks one implementation at link time: the terminal
// (platform/terminal) for the program, the web platform (platform/web) for
// the program in a browser, the scripted platform
// (tests/support/scripted_platform) for the tests, and the null platform
// (tests/support/null_platform) for the fuzz targets and the benchmarks.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include "platform/api/win_types.h"

struct COORD {
    SHORT X;
    SHORT Y;
};

struct SMALL_RECT {
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
};

// One cell: a UTF-16 code unit, then its attribute; 4 bytes, no gap.
struct CHAR_INFO {
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } Char;
    WORD Attributes;
};
static_assert(sizeof(CHAR_INFO) == 4, "CHAR_INFO is a code unit and an attribute");

struct KEY_EVENT_RECORD {
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVirtualKeyCode;
    WORD wVirtualScanCode;
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } uChar;
    DWORD dwControlKeyState;
};

struct MOUSE_EVENT_RECORD {
    COORD dwMousePosition;
    DWORD dwButtonState;
    DWORD dwControlKeyState;
    DWORD dwEventFlags;
};

struct WINDOW_BUFFER_SIZE_RECORD {
    COORD dwSize;
};

struct MENU_EVENT_RECORD {
    UINT dwCommandId;
};

struct FOCUS_EVENT_RECORD {
    BOOL bSetFocus;
};

struct INPUT_RECORD {
    WORD EventType;
    union {
        KEY_EVENT_RECORD KeyEvent;
        MOUSE_EVENT_RECORD MouseEvent;
        WINDOW_BUFFER_SIZE_RECORD WindowBufferSizeEvent;
        MENU_EVENT_RECORD MenuEvent;
        FOCUS_EVENT_RECORD FocusEvent;
    } Event;
};

// INPUT_RECORD::EventType
constexpr WORD KEY_EVENT = 0x0001;
constexpr WORD MOUSE_EVENT = 0x0002;
constexpr WORD WINDOW_BUFFER_SIZE_EVENT = 0x0004;
constexpr WORD MENU_EVENT = 0x0008;
constexpr WORD FOCUS_EVENT = 0x0010;

// MOUSE_EVENT_RECORD::dwButtonState
constexpr DWORD FROM_LEFT_1ST_BUTTON_PRESSED = 0x0001;
constexpr DWORD RIGHTMOST_BUTTON_PRESSED = 0x0002;
constexpr DWORD FROM_LEFT_2ND_BUTTON_PRESSED = 0x0004;

// MOUSE_EVENT_RECORD::dwEventFlags
constexpr DWORD MOUSE_MOVED = 0x0001;
constexpr DWORD DOUBLE_CLICK = 0x0002;
constexpr DWORD MOUSE_WHEELED = 0x0004;
constexpr DWORD MOUSE_HWHEELED = 0x0008;

// A wheel's turn of one notch, in the high word of dwButtonState.
constexpr int WHEEL_DELTA = 120;

// dwControlKeyState
constexpr DWORD RIGHT_ALT_PRESSED = 0x0001;
constexpr DWORD LEFT_ALT_PRESSED = 0x0002;
constexpr DWORD RIGHT_CTRL_PRESSED = 0x0004;
constexpr DWORD LEFT_CTRL_PRESSED = 0x0008;
constexpr DWORD SHIFT_PRESSED = 0x0010;
constexpr DWORD NUMLOCK_ON = 0x0020;
constexpr DWORD SCROLLLOCK_ON = 0x0040;
constexpr DWORD CAPSLOCK_ON = 0x0080;
constexpr DWORD ENHANCED_KEY = 0x0100;

// Virtual-key codes: Enter and Escape, which the Console looks at, and the
// keys the gridhost module names (platform/api/key_names.h). Letters and
// digits are their upper-case characters ('A', '0').
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;  // Alt
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;  // Page Up
constexpr WORD VK_NEXT = 0x22;   // Page Down
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_LSHIFT = 0xA0;
constexpr WORD VK_RSHIFT = 0xA1;
constexpr WORD VK_LCONTROL = 0xA2;
constexpr WORD VK_RCONTROL = 0xA3;
constexpr WORD VK_LMENU = 0xA4;
constexpr WORD VK_RMENU = 0xA5;

// Cell attributes above the two colour indices.
constexpr WORD COMMON_LVB_REVERSE_VIDEO = 0x4000;
constexpr WORD COMMON_LVB_UNDERSCORE = 0x8000;

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

constexpr DWORD ENABLE_PROCESSED_INPUT = 0x0001;
constexpr DWORD ENABLE_LINE_INPUT = 0x0002;
constexpr DWORD ENABLE_ECHO_INPUT = 0x0004;
constexpr DWORD ENABLE_MOUSE_INPUT = 0x0010;
constexpr DWORD ENABLE_INSERT_MODE = 0x0020;
constexpr DWORD ENABLE_QUICK_EDIT_MODE = 0x0040;
constexpr DWORD ENABLE_EXTENDED_FLAGS = 0x0080;

constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CONSOLE_TEXTMODE_BUFFER = 1;

// Console control events.
constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_BREAK_EVENT = 1;
constexpr DWORD CTRL_CLOSE_EVENT = 2;
constexpr DWORD CTRL_LOGOFF_EVENT = 5;
constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;

using PHANDLER_ROUTINE = BOOL(WINAPI*)(DWORD ctrlType);

HANDLE GetStdHandle(DWORD stdHandle);
BOOL GetConsoleMode(HANDLE consoleHandle, DWORD* mode);
BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handlerRoutine, BOOL add);
HANDLE CreateConsoleScreenBuffer(DWORD desiredAccess, DWORD shareMode,
                                 const void* securityAttributes, DWORD flags,
                                 void* screenBufferData);
BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer,
                         COORD bufferSize, COORD bufferCoord,
                         SMALL_RECT* writeRegion);
BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput);
BOOL CloseHandle(HANDLE object);
BOOL GetNumberOfConsoleInputEvents(HANDLE consoleInput, DWORD* numberOfEvents);
// Copies up to `length` waiting records, oldest first, and leaves them
// waiting.
BOOL PeekConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead);
BOOL ReadConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead);
// The window's title while the game plays. A stand-in that cannot tell
// the title before (GetConsoleTitleA gives 0) puts it back itself.
BOOL SetConsoleTitleA(const char* title);
DWORD GetConsoleTitleA(char* title, DWORD size);

#endif
