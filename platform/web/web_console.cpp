// The console calls over the page: screen buffers are cell arrays of this
// file, the displayed one is published to the page whenever it changes, and
// input records come from the page's ring.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/api/windows_console_api.h"
#include "platform/api/console_wait.h"
#include "platform/api/screenless.h"
#include "platform/web/page_link.h"
#include "platform/web/web_counter.h"
#include "platform/stand_in/console_stand_in.h"

namespace {

struct MemoryScreenBuffer {
    bool used;
    CHAR_INFO cells[kDisplayCells];
};

// The Console makes two; a few more cost little and keep a stray extra
// buffer from failing.
MemoryScreenBuffer pictures[8];
MemoryScreenBuffer* displayed = nullptr;
// The page sends the mouse and the keys whatever the mode: it is only kept.
DWORD inputMode = kStartingInputMode;

// Shows `cells` as the displayed picture, and wakes the page's drawing if
// it waits for one.
void Publish(const CHAR_INFO* cells) {
    SharedDisplay& display = PageDisplay();
    PublishPicture(display, cells);
    emscripten_futex_wake(&display.sequence, INT_MAX);
}

HANDLE InvalidHandle() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

// A stray handle is refused, not used.
MemoryScreenBuffer* BufferOf(HANDLE handle) {
    for (MemoryScreenBuffer& picture : pictures) {
        if (&picture == handle && picture.used) {
            return &picture;
        }
    }
    return nullptr;
}

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
    return StdHandle(stdHandle);
}

BOOL GetConsoleMode(HANDLE consoleHandle, DWORD* mode) {
    return ReportInputMode(consoleHandle, mode, inputMode);
}

BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode) {
    if (consoleHandle != StdHandle(STD_INPUT_HANDLE)) {
        return FALSE;
    }
    inputMode = mode;
    return TRUE;
}

// The page has no close button of its own to report: closing the tab ends
// the program with it.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) {
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    for (MemoryScreenBuffer& picture : pictures) {
        if (!picture.used) {
            picture.used = true;
            // A new screen buffer is blank, grey on black.
            std::fill(std::begin(picture.cells), std::end(picture.cells), CHAR_INFO{{L' '}, 0x07});
            return &picture;
        }
    }
    return InvalidHandle();
}

BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
    MemoryScreenBuffer* picture = BufferOf(consoleOutput);
    if (picture == nullptr || buffer == nullptr || writeRegion == nullptr) {
        return FALSE;
    }
    WriteRegion(picture->cells, kDisplayColumns, kDisplayRows, buffer, bufferSize, bufferCoord,
                *writeRegion);
    if (picture == displayed) {
        Publish(picture->cells);
    }
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput) {
    MemoryScreenBuffer* picture = BufferOf(consoleOutput);
    if (picture == nullptr) {
        return FALSE;
    }
    displayed = picture;
    Publish(picture->cells);
    return TRUE;
}

// The page keeps showing a closed buffer's last picture.
BOOL CloseHandle(HANDLE object) {
    MemoryScreenBuffer* picture = BufferOf(object);
    if (picture == nullptr) {
        return FALSE;
    }
    picture->used = false;
    if (picture == displayed) {
        displayed = nullptr;
    }
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE consoleInput, DWORD* numberOfEvents) {
    return CountInputEvents(consoleInput, numberOfEvents, [] { return WaitingEvents(PageInput()); });
}

BOOL PeekConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    return TakeInputEvents(consoleInput, buffer, length, numberOfEventsRead,
                           [](INPUT_RECORD* records, DWORD count) { return PeekEvents(PageInput(), records, count); });
}

// Takes what is waiting, up to `length`; the Console asks only for what it
// was told is there, so this never has to wait.
BOOL ReadConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    return TakeInputEvents(consoleInput, buffer, length, numberOfEventsRead,
                           [](INPUT_RECORD* records, DWORD count) { return TakeEvents(PageInput(), records, count); });
}

// The page wakes whoever waits on the ring's count of events written each
// time it moves it.
bool WaitForConsoleInput(std::int64_t deadline) {
    SharedInput& input = PageInput();
    const std::uint32_t written = input.written.load(std::memory_order_acquire);
    for (;;) {
        const double left = static_cast<double>(deadline - CounterNow()) / kCounterTicksPerMillisecond;
        if (left <= 0.0) {
            return false;
        }
        if (input.written.load(std::memory_order_acquire) != written) {
            return true;
        }
        emscripten_futex_wait(&input.written, written, left);
    }
}

// The page shows what the Console presents; a run that presents nothing
// leaves it blank.
void RunScreenless() {}
