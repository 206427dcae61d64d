#include "platform/stand_in/console_stand_in.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void WriteRegion(CHAR_INFO* target, int width, int height, const CHAR_INFO* buffer,
                 COORD bufferSize, COORD bufferCoord, SMALL_RECT& writeRegion) {
    const int left = std::max<int>(writeRegion.Left, 0);
    const int top = std::max<int>(writeRegion.Top, 0);
    const int right = std::min<int>({writeRegion.Right, width - 1,
                                     writeRegion.Left + bufferSize.X - bufferCoord.X - 1});
    const int bottom = std::min<int>({writeRegion.Bottom, height - 1,
                                      writeRegion.Top + bufferSize.Y - bufferCoord.Y - 1});
    // Row by row, each a copy of its run of cells (a whole frame is
    // 2000 cells every Present).
    for (int row = top; row <= bottom && left <= right; ++row) {
        const int sourceColumn = bufferCoord.X + left - writeRegion.Left;
        const int sourceRow = bufferCoord.Y + row - writeRegion.Top;
        const CHAR_INFO* from = buffer + static_cast<std::size_t>(sourceRow) * bufferSize.X + sourceColumn;
        std::copy(from, from + (right - left + 1), target + static_cast<std::size_t>(row) * width + left);
    }
    writeRegion.Left = static_cast<SHORT>(left);
    writeRegion.Top = static_cast<SHORT>(top);
    writeRegion.Right = static_cast<SHORT>(right);
    writeRegion.Bottom = static_cast<SHORT>(bottom);
}

HANDLE StdHandle(DWORD which) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(which)));
}

BOOL CountInputEvents(HANDLE consoleInput, DWORD* numberOfEvents, DWORD (*waiting)()) {
    if (consoleInput != StdHandle(STD_INPUT_HANDLE) || numberOfEvents == nullptr) {
        return FALSE;
    }
    *numberOfEvents = waiting();
    return TRUE;
}

BOOL TakeInputEvents(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                     DWORD* numberOfEventsRead, DWORD (*take)(INPUT_RECORD* records, DWORD length)) {
    if (consoleInput != StdHandle(STD_INPUT_HANDLE) || buffer == nullptr ||
        numberOfEventsRead == nullptr) {
        return FALSE;
    }
    *numberOfEventsRead = take(buffer, length);
    return TRUE;
}

BOOL ReportInputMode(HANDLE consoleHandle, DWORD* out, DWORD mode) {
    if (consoleHandle != StdHandle(STD_INPUT_HANDLE) || out == nullptr) {
        return FALSE;
    }
    *out = mode;
    return TRUE;
}
