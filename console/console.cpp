#include "console/console.h"

#include <cstdint>
#include <new>
#include <utility>

namespace {

constexpr std::int32_t kRows = 25;
constexpr std::int32_t kColumns = 80;

INPUT_RECORD* NewInputRecords(DWORD count) {
    if (std::uint64_t{count} > std::uint64_t{UINT32_MAX} / sizeof(INPUT_RECORD)) {
        throw std::bad_array_new_length();
    }
    return new INPUT_RECORD[count];
}

}  // namespace

Console::Console()
    : rows(kRows),
      columns(kColumns),
      leftDown(false),
      prevLeftDown(false),
      rightDown(false),
      enterDown(false),
      prevEnterDown(false),
      escapeDown(false),
      prevEscapeDown(false),
      cursorX(0),
      cursorY(0),
      back(nullptr),
      front(nullptr) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT);
    SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
    back = new ScreenBuffer(columns, rows);
    front = new ScreenBuffer(columns, rows);
}

Console::~Console() {
    delete back;
    back = nullptr;
    delete front;
    front = nullptr;
}

void Console::PollInput() {
    prevLeftDown = leftDown;
    prevEscapeDown = escapeDown;
    prevEnterDown = enterDown;

    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD waiting = 0;
    GetNumberOfConsoleInputEvents(input, &waiting);
    if (waiting == 0) {
        return;
    }

    INPUT_RECORD* records = NewInputRecords(waiting);
    DWORD read = 0;
    ReadConsoleInputW(input, records, waiting, &read);
    for (DWORD i = 0; i < read; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            if (key.wVirtualKeyCode == VK_RETURN) {
                enterDown = key.bKeyDown != 0;
            } else if (key.wVirtualKeyCode == VK_ESCAPE) {
                escapeDown = key.bKeyDown != 0;
            }
        } else if (record.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
            if ((mouse.dwEventFlags & MOUSE_MOVED) != 0) {
                cursorX = mouse.dwMousePosition.X;
                cursorY = mouse.dwMousePosition.Y;
            }
            leftDown = (mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
            rightDown = (mouse.dwButtonState & RIGHTMOST_BUTTON_PRESSED) != 0;
        }
    }
    delete[] records;
}

void Console::Present() {
    const COORD size{static_cast<SHORT>(back->width), static_cast<SHORT>(back->height)};
    const COORD origin{0, 0};
    SMALL_RECT region{0, 0, static_cast<SHORT>(back->width - 1), static_cast<SHORT>(back->height - 1)};
    WriteConsoleOutputW(back->handle, back->cells, size, origin, &region);
    SetConsoleActiveScreenBuffer(back->handle);
    std::swap(back, front);
}
