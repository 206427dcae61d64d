// Input events from the page to the program: a ring that the page's thread
// fills and the program's thread drains, oldest first. Each side moves only
// its own counter; both count up for ever and wrap at 2^32.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/api/windows_console_api.h"

// One event as the page writes it, nine 32-bit words.
struct PageEvent {
    std::int32_t eventType;     // KEY_EVENT or MOUSE_EVENT
    std::int32_t keyDown;       // key: 1 pressed (also when repeated), 0 released
    std::int32_t virtualKey;    // key: the virtual-key code
    std::int32_t character;     // key: the UTF-16 code unit typed, or 0
    std::int32_t column;        // mouse: the cell, 0-based
    std::int32_t row;
    std::int32_t buttonState;   // mouse: the buttons held (and a wheel's turn)
    std::int32_t eventFlags;    // mouse: MOUSE_MOVED, DOUBLE_CLICK, MOUSE_WHEELED...
    std::int32_t controlKeyState;
};
static_assert(sizeof(PageEvent) == 36, "the page writes nine words per event");

constexpr std::uint32_t kInputRingEvents = 256;  // a power of two

struct SharedInput {
    std::atomic<std::uint32_t> written;  // moved by the page
    std::atomic<std::uint32_t> read;     // moved by the program
    PageEvent events[kInputRingEvents];
};
static_assert(offsetof(SharedInput, events) == 8, "the events follow the two counters");

// The number of events waiting.
DWORD WaitingEvents(const SharedInput& input);

// Copies up to `length` waiting events, oldest first, into `records` and
// returns how many it copied; Take also removes them from the ring.
DWORD PeekEvents(const SharedInput& input, INPUT_RECORD* records, DWORD length);
DWORD TakeEvents(SharedInput& input, INPUT_RECORD* records, DWORD length);

// The console's record of one page event.
INPUT_RECORD RecordOfEvent(const PageEvent& event);
