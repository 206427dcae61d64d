#include "tests/support/input_records.h"

namespace records {

INPUT_RECORD KeyRecord(WORD virtualKey, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.uChar.UnicodeChar =
        static_cast<WCHAR>(virtualKey == VK_RETURN ? L'\r' : virtualKey == VK_ESCAPE ? 0x1B : 0);
#if defined(_WIN32)
    // Into a real console (the Wine driver) with the key's scan code too,
    // as a keyboard gives it.
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
#endif
    return record;
}

INPUT_RECORD TypingKeyRecord(WORD virtualKey, bool down, WCHAR character, DWORD state) {
    INPUT_RECORD record = KeyRecord(virtualKey, down);
    record.Event.KeyEvent.uChar.UnicodeChar = down ? character : 0;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

INPUT_RECORD MouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD flags) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = COORD{x, y};
    record.Event.MouseEvent.dwButtonState = buttons;
    record.Event.MouseEvent.dwEventFlags = flags;
    return record;
}

INPUT_RECORD FocusRecord(bool focus) {
    INPUT_RECORD record{};
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = focus ? TRUE : FALSE;
    return record;
}

}  // namespace records
