#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "console/console_tape.h"
#include "console/input_mode.h"
#include "platform/api/grid_size.h"
#include "platform/api/key_names.h"

namespace {

INPUT_RECORD* NewInputRecords(DWORD count) {
    if (std::uint64_t{count} > std::uint64_t{UINT32_MAX} / sizeof(INPUT_RECORD)) {
        throw std::bad_array_new_length();
    }
    return new INPUT_RECORD[count];
}

// What a press or a release sets: the four flags, and, when the keys are
// wanted, every key and the middle button.
struct Held {
    bool left;
    bool right;
    bool enter;
    bool escape;
    bool middle;
    KeySet keys;
};

// `held` as `record` leaves it.
Held After(const INPUT_RECORD& record, Held held, bool keysWanted) {
    if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (key.wVirtualKeyCode == VK_RETURN) {
            held.enter = key.bKeyDown != 0;
        } else if (key.wVirtualKeyCode == VK_ESCAPE) {
            held.escape = key.bKeyDown != 0;
        }
        const int named = keysWanted ? KeyOfRecord(key) : kNoKey;
        if (named != kNoKey) {
            held.keys.Set(named, key.bKeyDown != 0);
        }
    } else if (record.EventType == MOUSE_EVENT) {
        const DWORD buttons = record.Event.MouseEvent.dwButtonState;
        held.left = (buttons & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
        held.right = (buttons & RIGHTMOST_BUTTON_PRESSED) != 0;
        held.middle = keysWanted && (buttons & FROM_LEFT_2ND_BUTTON_PRESSED) != 0;
    }
    return held;
}

// A flag that has changed in this poll and would change again.
bool Undone(bool atStart, bool now, bool next) {
    return now != atStart && next != now;
}

// How many of the `count` waiting records this poll takes: those before the
// first that would undo a change made by the ones before it, such as the
// release of a button pressed since the poll began. Taken together the two
// would leave no trace, and a quick tap would be lost; so that record and
// the rest wait for the next poll.
DWORD RecordsForThisPoll(const INPUT_RECORD* records, DWORD count, Held atStart, bool keysWanted) {
    Held now = atStart;
    for (DWORD i = 0; i < count; ++i) {
        const Held next = After(records[i], now, keysWanted);
        if (Undone(atStart.left, now.left, next.left) || Undone(atStart.right, now.right, next.right) ||
            Undone(atStart.enter, now.enter, next.enter) ||
            Undone(atStart.escape, now.escape, next.escape) ||
            Undone(atStart.middle, now.middle, next.middle) || AnyUndone(atStart.keys, now.keys, next.keys)) {
            return i;
        }
        now = next;
    }
    return count;
}

// The console's input calls, or the recording's records in their place.
DWORD WaitingRecords(const ConsoleTape* tape, HANDLE input) {
    DWORD waiting = 0;
    if (tape != nullptr && tape->playing) {
        waiting = static_cast<DWORD>(tape->given.size());
    } else {
        // Failing (no console input: a redirected standard input), it
        // counts none, and none is read.
        if (GetNumberOfConsoleInputEvents(input, &waiting) == FALSE) {
            waiting = 0;
        }
    }
    return waiting;
}

DWORD PeekRecords(const ConsoleTape* tape, HANDLE input, INPUT_RECORD* records, DWORD length) {
    DWORD seen = 0;
    if (tape != nullptr && tape->playing) {
        seen = std::min(length, static_cast<DWORD>(tape->given.size()));
        std::copy(tape->given.begin(), tape->given.begin() + seen, records);
    } else {
        if (PeekConsoleInputW(input, records, length, &seen) == FALSE) {
            seen = 0;
        }
    }
    return seen;
}

DWORD ReadRecords(ConsoleTape* tape, HANDLE input, INPUT_RECORD* records, DWORD length) {
    DWORD read = 0;
    if (tape != nullptr && tape->playing) {
        read = PeekRecords(tape, input, records, length);
    } else {
        if (ReadConsoleInputW(input, records, length, &read) == FALSE) {
            read = 0;
        }
    }
    if (tape != nullptr && tape->keeping) {
        tape->taken.assign(records, records + read);
    }
    return read;
}

}  // namespace

Console::Console()
    : rows(kGridRows),
      columns(kGridColumns),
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
      front(nullptr),
      tape(nullptr) {
    // QuickEdit, on by default since Windows 10, keeps the mouse for
    // selecting text: it goes off with ENABLE_EXTENDED_FLAGS, and the mode
    // the console had comes back on every way out.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    KeepInputMode(input);
    // Either may fail only where standard input is no console (redirected):
    // then no key or click comes anyway, and Ctrl+C is the system's.
    (void)SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    (void)SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
    back = new ScreenBuffer(columns, rows);
    front = new ScreenBuffer(columns, rows);
}

Console::~Console() {
    delete back;
    back = nullptr;
    delete front;
    front = nullptr;
    ReleaseInputMode();
}

void Console::PollInput() {
    prevLeftDown = leftDown;
    prevEscapeDown = escapeDown;
    prevEnterDown = enterDown;
    const bool keysWanted = keys.wanted;
    if (keysWanted) {
        BeginKeyPoll(keys);
    }

    if (tape != nullptr) {
        tape->taken.clear();
    }

    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const DWORD waiting = WaitingRecords(tape, input);
    if (waiting == 0) {
        return;
    }

    INPUT_RECORD* records = NewInputRecords(waiting);
    const DWORD seen = PeekRecords(tape, input, records, waiting);
    Held held{leftDown, rightDown, enterDown, escapeDown, keys.middleDown, keys.down};
    const DWORD taken = RecordsForThisPoll(records, seen, held, keysWanted);
    DWORD read = 0;
    if (taken > 0) {
        read = ReadRecords(tape, input, records, taken);
    }
    for (DWORD i = 0; i < read; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == MOUSE_EVENT && (record.Event.MouseEvent.dwEventFlags & MOUSE_MOVED) != 0) {
            cursorX = record.Event.MouseEvent.dwMousePosition.X;
            cursorY = record.Event.MouseEvent.dwMousePosition.Y;
        }
        held = After(record, held, keysWanted);
        if (keysWanted) {
            TakeHeldAllAlong(record);
            TakeTypedAndTurned(keys, record);
        }
    }
    leftDown = held.left;
    rightDown = held.right;
    enterDown = held.enter;
    escapeDown = held.escape;
    keys.middleDown = held.middle;
    keys.down = held.keys;
    delete[] records;
}

void Console::TakeHeldAllAlong(const INPUT_RECORD& record) {
    // A key-down of repeat count 0, which the console itself never sends,
    // tells of a key found held down all along (a terminal's repeats): it
    // was down before this poll too, so it is no new press. The four flags
    // keep their own rule.
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != FALSE &&
        record.Event.KeyEvent.wRepeatCount == 0 && KeyOfRecord(record.Event.KeyEvent) != kNoKey) {
        keys.prevDown.Set(KeyOfRecord(record.Event.KeyEvent), true);
    }
}

void Console::Present() {
    if (tape != nullptr && tape->headless) {
        std::swap(back, front);
        return;
    }
    if (back->handle == nullptr) {
        // The console gave no buffer for it: the last picture stays up.
        std::swap(back, front);
        return;
    }
    const COORD size{static_cast<SHORT>(back->width), static_cast<SHORT>(back->height)};
    const COORD origin{0, 0};
    SMALL_RECT region{0, 0, static_cast<SHORT>(back->width - 1), static_cast<SHORT>(back->height - 1)};
    // Either failing, the frame is lost and the next one tries again: a
    // buffer whose write failed still holds a whole earlier frame, and an
    // activation that failed leaves the picture before on show.
    (void)WriteConsoleOutputW(back->handle, back->cells, size, origin, &region);
    (void)SetConsoleActiveScreenBuffer(back->handle);
    std::swap(back, front);
}
