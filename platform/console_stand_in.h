// What the stand-ins that keep screen buffers as cell arrays of their own
// share: the standard handles and what WriteConsoleOutputW does to cells.
#pragma once

#include "platform/console_api.h"

// Copies the cells of `buffer` (bufferSize, read from bufferCoord on) into
// the `width` x `height` cells of `target` over `writeRegion`, clipped to
// both, and hands the part written back in `writeRegion`, as the console
// does.
void WriteRegion(CHAR_INFO* target, int width, int height, const CHAR_INFO* buffer,
                 COORD bufferSize, COORD bufferCoord, SMALL_RECT& writeRegion);

// The standard handle of `which` (STD_INPUT_HANDLE...): the number itself,
// as a pseudo handle that no screen buffer can have.
HANDLE StdHandle(DWORD which);
