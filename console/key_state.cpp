/*
 * Turns input records into what a game reads beyond the Console's own flags: key numbers, wheel
 * notches and typed text. Console::PollInput calls BeginKeyPoll before it looks at a record, then
 * hands the records it read, in order, to TakeTypedAndTurned; it sets `down` and `middleDown`
 * itself. Order matters because a wheel turn or a character can be spread over several records,
 * with `wheelPart` and `highHalf` carrying the unfinished part.
 */
#include "console/key_state.h"

#include "platform/api/key_names.h"

namespace {

// More repeats in one record than a key sends in a poll are a flood.
constexpr WORD kMostRepeats = 64;

// The euro sign, 0x20AC, takes the third branch and becomes E2 82 AC. Surrogate halves do not
// reach this: the caller stores or joins them first.
void AppendUtf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A character typed, not a key's control code (Enter's, Tab's, Escape's,
// Backspace's, Ctrl+letter's) nor a shortcut: Alt with a key types nothing,
// but AltGr, which the console reports as Ctrl and Alt, does.
bool Typed(const KEY_EVENT_RECORD& key) {
    const WCHAR unit = key.uChar.UnicodeChar;
    if (key.bKeyDown == FALSE || unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) {
        return false;
    }
    const DWORD state = key.dwControlKeyState;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    return !alt || ctrl;
}

}  // namespace

KeyState::KeyState()
    : wanted(false),
      down{},
      prevDown{},
      middleDown(false),
      prevMiddleDown(false),
      wheel(0),
      wheelPart(0),
      highHalf(0) {}

// `wheelPart` and `highHalf` are left alone, so a turn or a character begun in one poll can be
// finished in the next.
void BeginKeyPoll(KeyState& keys) {
    keys.prevDown = keys.down;
    keys.prevMiddleDown = keys.middleDown;
    keys.wheel = 0;
    keys.text.clear();
}

int KeyOfRecord(const KEY_EVENT_RECORD& key) {
    const WORD virtualKey = key.wVirtualKeyCode;
    return virtualKey == VK_RETURN || virtualKey == VK_ESCAPE ? kNoKey : KeyOfVirtualKey(virtualKey);
}

void TakeTypedAndTurned(KeyState& keys, const INPUT_RECORD& record) {
    if (record.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        if ((mouse.dwEventFlags & MOUSE_WHEELED) != 0) {
            // The upper half of the button state is signed. With 80 left over and 60 more, 140
            // gives one notch and leaves 20; with -50 the division gives 0 and the remainder keeps
            // -50.
            const int turned = keys.wheelPart + static_cast<SHORT>(mouse.dwButtonState >> 16);
            keys.wheel += turned / WHEEL_DELTA;
            keys.wheelPart = turned % WHEEL_DELTA;
        }
        return;
    }
    if (record.EventType != KEY_EVENT || !Typed(record.Event.KeyEvent)) {
        return;
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const WCHAR unit = key.uChar.UnicodeChar;
    // A repeat count of 0, a key found held all along, still types once.
    const WORD repeats = key.wRepeatCount == 0 ? 1 : (key.wRepeatCount < kMostRepeats ? key.wRepeatCount : kMostRepeats);
    if (unit >= 0xD800 && unit < 0xDC00) {
        // The half survives key releases, which return above before touching it.
        keys.highHalf = unit;
        return;
    }
    std::uint32_t character = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (keys.highHalf == 0) {
            return;  // half a character: nothing typed
        }
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        character = 0x10000 + ((std::uint32_t{keys.highHalf} - 0xD800) << 10) + (unit - 0xDC00);
    }
    keys.highHalf = 0;
    for (WORD i = 0; i < repeats; ++i) {
        AppendUtf8(keys.text, character);
    }
}
