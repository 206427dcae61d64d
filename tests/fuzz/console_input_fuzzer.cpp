// Feeds arbitrary input records to PollInput in arbitrary batches between
// polls, to a Console as the host functions need it and to one whose keys
// a game wants: every change that the records make to the left and right
// buttons, Enter and Escape (and, wanted, to A, Space, Shift and the middle
// button) must show in some poll, in order, none merged with the next (a
// press and its release never cancel out); each poll must take at least
// one waiting record and copy the previous states first; once all is taken
// the cursor must be where the last move put it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "platform/api/key_names.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/null_platform.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "console input check failed: %s\n", what);
        std::abort();
    }
}

// Left, right, Enter, Escape; wanted, A, Space, Shift and the middle button.
constexpr int kFlags = 8;
constexpr WORD kWantedKeys[3] = {'A', 0x20, 0x10};

struct Flags {
    bool value[kFlags] = {};
};

Flags FlagsOf(const Console& console) {
    Flags flags;
    flags.value[0] = console.leftDown;
    flags.value[1] = console.rightDown;
    flags.value[2] = console.enterDown;
    flags.value[3] = console.escapeDown;
    for (int k = 0; k < 3; ++k) {
        flags.value[4 + k] = console.keys.down.Has(KeyOfVirtualKey(kWantedKeys[k]));
    }
    flags.value[7] = console.keys.middleDown;
    return flags;
}

// The flags as the record leaves them, by the records' own meaning.
void Apply(const INPUT_RECORD& record, Flags& flags, bool wanted) {
    if (record.EventType == KEY_EVENT) {
        const bool down = record.Event.KeyEvent.bKeyDown != 0;
        const WORD virtualKey = record.Event.KeyEvent.wVirtualKeyCode;
        if (virtualKey == VK_RETURN) {
            flags.value[2] = down;
        } else if (virtualKey == VK_ESCAPE) {
            flags.value[3] = down;
        }
        for (int k = 0; wanted && k < 3; ++k) {
            if (virtualKey == kWantedKeys[k]) {
                flags.value[4 + k] = down;
            }
        }
    } else if (record.EventType == MOUSE_EVENT) {
        flags.value[0] = (record.Event.MouseEvent.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
        flags.value[1] = (record.Event.MouseEvent.dwButtonState & RIGHTMOST_BUTTON_PRESSED) != 0;
        flags.value[7] = wanted && (record.Event.MouseEvent.dwButtonState & FROM_LEFT_2ND_BUTTON_PRESSED) != 0;
    }
}

INPUT_RECORD Record(FuzzInput& in) {
    INPUT_RECORD record{};
    const std::uint8_t kind = in.Byte();
    if (kind % 4 == 3) {
        record.EventType = FOCUS_EVENT;
        return record;
    }
    if (kind % 2 == 0) {
        const WORD keys[] = {VK_RETURN, VK_ESCAPE, VK_RETURN, VK_ESCAPE, 'A', 0x20, 0x10, 0};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.wVirtualKeyCode = keys[(kind >> 2) % 8];
        record.Event.KeyEvent.bKeyDown = (kind >> 5) % 2 != 0 ? TRUE : FALSE;
        record.Event.KeyEvent.wRepeatCount = 1;  // as the console sends them
        return record;
    }
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwButtonState = (kind >> 2) % 8;  // left, right, middle
    record.Event.MouseEvent.dwEventFlags = (kind >> 5) % 4;   // moved, double click
    record.Event.MouseEvent.dwMousePosition.X = static_cast<SHORT>(in.Word());
    record.Event.MouseEvent.dwMousePosition.Y = static_cast<SHORT>(in.Word());
    return record;
}

// The flag's values, each time it changed, from false on.
using Changes = std::vector<bool>[kFlags];

void Note(const Flags& flags, Changes& changes) {
    for (int f = 0; f < kFlags; ++f) {
        if (flags.value[f] != changes[f].back()) {
            changes[f].push_back(flags.value[f]);
        }
    }
}

void Poll(Console& console, Changes& seen) {
    const Flags before = FlagsOf(console);
    const std::size_t waiting = null_platform::Input().size();
    console.PollInput();
    Check(console.prevLeftDown == before.value[0] && console.prevEnterDown == before.value[2] &&
              console.prevEscapeDown == before.value[3],
          "the previous states are those before the poll");
    Check(waiting == 0 || null_platform::Input().size() < waiting, "a poll takes a waiting record");
    Note(FlagsOf(console), seen);
}

void PollAll(const std::uint8_t* data, std::size_t size, bool wanted) {
    FuzzInput in(data, size);
    null_platform::Input().clear();
    Console console;
    console.keys.wanted = wanted;
    Changes made;
    Changes seen;
    for (int f = 0; f < kFlags; ++f) {
        made[f] = {false};
        seen[f] = {false};
    }
    Flags flags;
    bool moved = false;
    COORD cursor{0, 0};
    while (!in.Empty()) {
        // A batch of up to 15 records, then a poll.
        for (int count = in.Byte() % 16; count > 0; --count) {
            const INPUT_RECORD record = Record(in);
            null_platform::Input().push_back(record);
            Apply(record, flags, wanted);
            Note(flags, made);
            if (record.EventType == MOUSE_EVENT && (record.Event.MouseEvent.dwEventFlags & MOUSE_MOVED) != 0) {
                moved = true;
                cursor = record.Event.MouseEvent.dwMousePosition;
            }
        }
        Poll(console, seen);
    }
    // Each poll takes one record at least: no more polls than records.
    for (std::size_t polls = null_platform::Input().size(); polls > 0; --polls) {
        Poll(console, seen);
    }
    Check(null_platform::Input().empty(), "all records are taken");
    for (int f = 0; f < kFlags; ++f) {
        Check(seen[f] == made[f], "every change shows, in order, none cancelled within a poll");
    }
    Check(!moved || (console.cursorX == cursor.X && console.cursorY == cursor.Y), "the cursor of the last move");
    Check(moved || (console.cursorX == 0 && console.cursorY == 0), "no move, no cursor");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PollAll(data, size, false);
    PollAll(data, size, true);
    return 0;
}
