// Console records as the input decoder's tests compare them: "K13d" for
// Enter down, "Ta" for the text "a" ("TU+00E9" beyond ASCII), "M3,4 b1 f1"
// for a mouse record at (3, 4).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"

constexpr std::int64_t kMs = 1'000'000;

inline std::string Describe(const INPUT_RECORD& record) {
    char text[96];
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.wVirtualKeyCode == 0) {
        const unsigned unit = record.Event.KeyEvent.uChar.UnicodeChar;
        if (unit > ' ' && unit < 0x7f) {
            std::snprintf(text, sizeof text, "T%c", static_cast<char>(unit));
        } else {
            std::snprintf(text, sizeof text, "TU+%04X", unit);
        }
    } else if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        std::snprintf(text, sizeof text, "K%d%s%s%s%s", key.wVirtualKeyCode, key.bKeyDown ? "d" : "u",
                      (key.dwControlKeyState & ENHANCED_KEY) != 0 ? "+enh" : "",
                      (key.dwControlKeyState & LEFT_ALT_PRESSED) != 0 ? "+alt" : "",
                      (key.dwControlKeyState & (LEFT_CTRL_PRESSED | SHIFT_PRESSED)) != 0 ? "+mod" : "");
    } else {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        std::snprintf(text, sizeof text, "M%d,%d b%x f%x", mouse.dwMousePosition.X, mouse.dwMousePosition.Y,
                      mouse.dwButtonState, mouse.dwEventFlags);
    }
    return text;
}

// Keys and mouse records apart: the poll a legacy key lands in may move
// when the bytes are split, their order within each kind may not.
inline std::string Describe(const std::vector<INPUT_RECORD>& records) {
    std::string keys;
    std::string mouse;
    for (const INPUT_RECORD& record : records) {
        std::string& into = record.EventType == KEY_EVENT ? keys : mouse;
        into += (into.empty() ? "" : " ") + Describe(record);
    }
    return keys + " | " + mouse;
}
