// What in the bytes a terminal sends the way out must know of: the answers
// to our questions (primary device attributes, the cursor's position) and
// the reports the terminal sends by itself (the mouse's), found across
// reads. Pasted text is passed over, so that a paste holding such bytes
// counts as text. Pure, async-signal-safe.
#pragma once

#include <cstdint>

class ReplyScanner {
public:
    enum class Reply { None, DeviceAttributes, CursorPosition, MouseReport };

    // The reply that `byte` completes, if one.
    Reply Feed(unsigned char byte);

private:
    enum class State : std::uint8_t { Ground, Escape, Csi, X10Mouse, Paste };

    Reply FinishCsi(unsigned char final);

    State state = State::Ground;
    unsigned char prefix = 0;  // '?', '<', '>' or 0
    int separators = 0;        // ';' seen
    int firstNumber = 0;       // the first parameter's value
    bool digits = false;       // digits only so far
    int x10Left = 0;           // raw bytes of an old-style mouse report
    int pasteMatched = 0;      // how much of ESC [ 2 0 1 ~ the paste has matched
};
