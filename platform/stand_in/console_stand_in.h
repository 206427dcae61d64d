// What the stand-ins that keep screen buffers as cell arrays of their own
// share: the standard handles and what WriteConsoleOutputW does to cells.
#pragma once

#include "platform/api/windows_console_api.h"

// Copies the cells of `buffer` (bufferSize, read from bufferCoord on) into
// the `width` x `height` cells of `target` over `writeRegion`, clipped to
// both, and hands the part written back in `writeRegion`, as the console
// does.
void WriteRegion(CHAR_INFO* target, int width, int height, const CHAR_INFO* buffer,
                 COORD bufferSize, COORD bufferCoord, SMALL_RECT& writeRegion);

// GetNumberOfConsoleInputEvents, PeekConsoleInputW and ReadConsoleInputW
// over a stand-in whose input `waiting` counts and `take` hands out (or, for
// the peek, copies): refused, as the console refuses them, unless on
// standard input's handle with every place they write to given.
BOOL CountInputEvents(HANDLE consoleInput, DWORD* numberOfEvents, DWORD (*waiting)());
BOOL TakeInputEvents(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                     DWORD* numberOfEventsRead, DWORD (*take)(INPUT_RECORD* records, DWORD length));

// The input mode a console starts in: whole lines, echoed, Ctrl+C a signal.
constexpr DWORD kStartingInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

// GetConsoleMode over a stand-in whose input mode is `mode`: refused unless
// on standard input's handle with a place to write to.
BOOL ReportInputMode(HANDLE consoleHandle, DWORD* out, DWORD mode);

// The standard handle of `which` (STD_INPUT_HANDLE...): the number itself,
// as a pseudo handle that no screen buffer can have.
HANDLE StdHandle(DWORD which);
