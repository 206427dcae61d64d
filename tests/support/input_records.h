// Console input records as a keyboard and a mouse make them, for the tests
// that queue input: over the scripted platform and, under Wine, into the
// real console of the program.
#pragma once

#include "platform/api/windows_console_api.h"

namespace records {

// The two buttons the host reads.
constexpr DWORD kLeft = FROM_LEFT_1ST_BUTTON_PRESSED;
constexpr DWORD kRight = RIGHTMOST_BUTTON_PRESSED;

// One press or release of `virtualKey`, with the character it types for
// Enter and Escape (the Console keys on the virtual key alone).
INPUT_RECORD KeyRecord(WORD virtualKey, bool down);
// A key going down or up as a keyboard reports it: with the character it
// types (0 for none, and none on its release) and the modifiers' state.
INPUT_RECORD TypingKeyRecord(WORD virtualKey, bool down, WCHAR character = 0, DWORD state = 0);
// A mouse record at cell (x, y), 0-based, with the button state and flags.
INPUT_RECORD MouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD flags);
INPUT_RECORD FocusRecord(bool focus);

}  // namespace records
