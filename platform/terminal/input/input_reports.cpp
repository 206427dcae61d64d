// What a finished report means: the mouse (SGR and X10), keys in the kitty
// and modifyOtherKeys forms, and the answers to the start-up queries. The
// byte-by-byte state machine that gathers them is input_decoder.cpp.
#include "platform/terminal/input/input_decoder.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// The keys the console reports, by the code a terminal sends for them: the
// kitty protocol's key code, which for a key that types a character is
// that character, as in xterm's modifyOtherKeys form. Each is a virtual key
// and what it adds to the modifier keys' state. Enter, Escape and Space
// always; the rest for a game that reads every key.
struct KeyCode {
    int code;
    WORD virtualKey;
    DWORD extraState;
};
const KeyCode kKeyCodes[] = {
    {13, VK_RETURN, 0},
    {27, VK_ESCAPE, 0},
    {32, VK_SPACE, 0},
    {57414, VK_RETURN, ENHANCED_KEY},  // the keypad's Enter
};
const KeyCode kEveryKeyCodes[] = {
    {9, VK_TAB, 0},
    {127, VK_BACK, 0},
    {57417, VK_LEFT, 0},  // the keypad's arrows and the keys above them
    {57418, VK_RIGHT, 0},
    {57419, VK_UP, 0},
    {57420, VK_DOWN, 0},
    {57421, VK_PRIOR, 0},
    {57422, VK_NEXT, 0},
    {57423, VK_HOME, 0},
    {57424, VK_END, 0},
    {57425, VK_INSERT, 0},
    {57426, VK_DELETE, 0},
    {57441, VK_SHIFT, 0},  // the modifier keys, left then right
    {57442, VK_CONTROL, 0},
    {57443, VK_MENU, 0},
    {57447, VK_SHIFT, 0},
    {57448, VK_CONTROL, ENHANCED_KEY},
    {57449, VK_MENU, ENHANCED_KEY},
};
// Kitty's codes for keys that type no character start here (Unicode's
// private use area); modifyOtherKeys has none of them.
constexpr int kFirstFunctionalKey = 57344;
constexpr int kKeypadZero = 57399;

// The key of a code, into `key`; false for none.
bool FindKeyCode(int code, bool everyKey, KeyCode& key) {
    for (const KeyCode& known : kKeyCodes) {
        if (known.code == code) {
            key = known;
            return true;
        }
    }
    if (!everyKey) {
        return false;
    }
    key = {code, 0, 0};
    if (code >= 'a' && code <= 'z') {
        key.virtualKey = static_cast<WORD>('A' + (code - 'a'));
    } else if (code >= '0' && code <= '9') {
        key.virtualKey = static_cast<WORD>(code);
    } else if (code >= kKeypadZero && code <= kKeypadZero + 9) {
        key.virtualKey = static_cast<WORD>(VK_NUMPAD0 + (code - kKeypadZero));
    } else {
        for (const KeyCode& known : kEveryKeyCodes) {
            if (known.code == code) {
                key = known;
            }
        }
    }
    return key.virtualKey != 0;
}

// The key of a "~" sequence's number, as xterm, kitty and rxvt-unicode
// send them, with the Shift that rxvt-unicode's function keys from 25 on
// tell; 0 for none.
WORD TildeKey(int number, DWORD& extraState) {
    static const WORD kKeys[35] = {
        0, VK_HOME, VK_INSERT, VK_DELETE, VK_END, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, 0,
        0, VK_F1, VK_F1 + 1, VK_F1 + 2, VK_F1 + 3, VK_F1 + 4, 0, VK_F1 + 5, VK_F1 + 6, VK_F1 + 7,
        VK_F1 + 8, VK_F1 + 9, 0, VK_F1 + 10, VK_F1 + 11, VK_F1 + 2, VK_F1 + 3, 0, VK_F1 + 4, VK_F1 + 5,
        0, VK_F1 + 6, VK_F1 + 7, VK_F1 + 8, VK_F1 + 9,
    };
    if (number < 0 || number >= 35) {
        return 0;
    }
    if (number >= 25) {
        extraState |= SHIFT_PRESSED;
    }
    return kKeys[number];
}

// Kitty keyboard protocol modifier bits.
constexpr int kKittyShift = 1;
constexpr int kKittyAlt = 2;
constexpr int kKittyCtrl = 4;
constexpr int kKittyOtherModifiers = 8 | 16 | 32;  // super, hyper, meta
constexpr int kKittyLocks = 64 | 128;              // caps lock, num lock
constexpr int kKittyRelease = 3;

INPUT_RECORD MouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD controlKeyState, DWORD flags) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
    mouse.dwMousePosition.X = x;
    mouse.dwMousePosition.Y = y;
    mouse.dwButtonState = buttons;
    mouse.dwControlKeyState = controlKeyState;
    mouse.dwEventFlags = flags;
    return record;
}

SHORT ToShort(long value) {
    return static_cast<SHORT>(std::clamp<long>(value, -32768, 32767));
}

DWORD KittyControlState(int modifiers) {
    DWORD state = 0;
    if ((modifiers & kKittyShift) != 0) state |= SHIFT_PRESSED;
    if ((modifiers & kKittyAlt) != 0) state |= LEFT_ALT_PRESSED;
    if ((modifiers & kKittyCtrl) != 0) state |= LEFT_CTRL_PRESSED;
    return state;
}

}  // namespace

WORD CursorOrFunctionKey(unsigned char final) {
    switch (final) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'P': return VK_F1;
    case 'Q': return VK_F1 + 1;
    case 'R': return VK_F1 + 2;
    case 'S': return VK_F1 + 3;
    default: return 0;
    }
}

namespace {

// What a finished CSI sequence means, by its final byte and leader (as
// tmux dispatches them): sorted by both, looked up by binary search. Any
// other sequence, or one with intermediate bytes, is dropped; so is one
// with too many parameters, except the device attributes, however many
// it lists (xterm: a dozen).
enum class CsiMeaning : std::uint8_t {
    FunctionKey,    // cursor and function keys, Shift+Tab, rxvt-unicode's forms
    X10Mouse,       // CSI M and three raw bytes follow
    SgrPress,
    SgrRelease,
    CursorReport,   // CSI row ; column R, else F3
    TildeKey,       // "~" keys, the paste's start, modifyOtherKeys
    KittyKey,
    DeviceAnswer,   // CSI ? ... c
    KeyboardFlags,  // CSI ? flags u
};

struct CsiEntry {
    unsigned char final;
    unsigned char leader;
    CsiMeaning meaning;
};

constexpr CsiEntry kCsiTable[] = {
    {'$', 0, CsiMeaning::FunctionKey},
    {'@', 0, CsiMeaning::FunctionKey},
    {'A', 0, CsiMeaning::FunctionKey},
    {'B', 0, CsiMeaning::FunctionKey},
    {'C', 0, CsiMeaning::FunctionKey},
    {'D', 0, CsiMeaning::FunctionKey},
    {'F', 0, CsiMeaning::FunctionKey},
    {'H', 0, CsiMeaning::FunctionKey},
    {'M', 0, CsiMeaning::X10Mouse},
    {'M', '<', CsiMeaning::SgrPress},
    {'P', 0, CsiMeaning::FunctionKey},
    {'Q', 0, CsiMeaning::FunctionKey},
    {'R', 0, CsiMeaning::CursorReport},
    {'S', 0, CsiMeaning::FunctionKey},
    {'Z', 0, CsiMeaning::FunctionKey},
    {'^', 0, CsiMeaning::FunctionKey},
    {'a', 0, CsiMeaning::FunctionKey},
    {'b', 0, CsiMeaning::FunctionKey},
    {'c', 0, CsiMeaning::FunctionKey},
    {'c', '?', CsiMeaning::DeviceAnswer},
    {'d', 0, CsiMeaning::FunctionKey},
    {'m', '<', CsiMeaning::SgrRelease},
    {'u', 0, CsiMeaning::KittyKey},
    {'u', '?', CsiMeaning::KeyboardFlags},
    {'~', 0, CsiMeaning::TildeKey},
};

constexpr bool Before(const CsiEntry& entry, unsigned char final, unsigned char leader) {
    return entry.final < final || (entry.final == final && entry.leader < leader);
}

constexpr bool Sorted() {
    for (std::size_t i = 1; i < std::size(kCsiTable); ++i) {
        if (!Before(kCsiTable[i - 1], kCsiTable[i].final, kCsiTable[i].leader)) {
            return false;
        }
    }
    return true;
}
static_assert(Sorted(), "kCsiTable is sorted by final byte, then leader, each pair once");

const CsiEntry* FindCsi(unsigned char final, unsigned char leader) {
    const CsiEntry* end = std::end(kCsiTable);
    const CsiEntry* found = std::lower_bound(std::begin(kCsiTable), end, final,
                                             [leader](const CsiEntry& entry, unsigned char wanted) {
                                                 return Before(entry, wanted, leader);
                                             });
    return found != end && found->final == final && found->leader == leader ? found : nullptr;
}

}  // namespace

void InputDecoder::FinishCsi(unsigned char final) {
    const CsiEntry* entry = csiIntermediate == 0 ? FindCsi(final, csiPrefix) : nullptr;
    if (entry == nullptr || (csiOverflow && entry->meaning != CsiMeaning::DeviceAnswer)) {
        return;
    }
    switch (entry->meaning) {
    case CsiMeaning::DeviceAnswer:
        if (events.deviceAnswer != nullptr) {
            events.deviceAnswer(events.context);
        }
        break;
    case CsiMeaning::SgrPress:
    case CsiMeaning::SgrRelease:
        FinishSgrMouse(entry->meaning == CsiMeaning::SgrRelease);
        break;
    case CsiMeaning::KeyboardFlags:
        if (events.keyboardFlags != nullptr) {
            events.keyboardFlags(events.context, Param(0, 0, 0));
        }
        break;
    case CsiMeaning::CursorReport:
        if (Groups() == 2 && SubCount(1) == 1) {
            if (events.cursorRow != nullptr) {
                events.cursorRow(events.context, std::max(Param(0, 0, 1) - 1, 0));
            }
        } else if (everyKey) {
            FinishFunctionKey(final);
        }
        break;
    case CsiMeaning::KittyKey:
        FinishKittyKey();
        break;
    case CsiMeaning::X10Mouse:
        if (Groups() == 1 && !Seen(0, 0)) {
            state = State::X10Mouse;
            x10Count = 0;
        }
        break;
    case CsiMeaning::TildeKey:
        FinishTildeKey(final);
        break;
    case CsiMeaning::FunctionKey:
        // Cursor and function keys only for a game that reads every key.
        if (everyKey) {
            FinishFunctionKey(final);
        }
        break;
    }
}

void InputDecoder::FinishTildeKey(unsigned char final) {
    const int number = Param(0, 0, 0);
    if (number == 200) {
        state = State::Paste;
        pasteMatch = 0;
    } else if (number == 27) {
        // xterm's modifyOtherKeys form: CSI 27 ; modifiers ; key ~
        const int modifiers = std::max(Param(1, 0, 1) - 1, 0);
        KeyCode key{};
        const int code = Param(2, 0, 0);
        if (code < kFirstFunctionalKey && FindKeyCode(code, everyKey, key)) {
            LegacyPress(key.virtualKey, KittyControlState(modifiers) | key.extraState);
        }
    } else if (everyKey) {
        FinishFunctionKey(final);
    }
}

bool InputDecoder::FinishFunctionKey(unsigned char final) {
    DWORD extra = 0;
    WORD virtualKey = CursorOrFunctionKey(final);
    if (final == 'Z') {
        virtualKey = VK_TAB;  // Shift+Tab
        extra = SHIFT_PRESSED;
    } else if (final >= 'a' && final <= 'd' && Groups() == 1 && !Seen(0, 0)) {
        // rxvt-unicode's Shift with an arrow.
        virtualKey = CursorOrFunctionKey(static_cast<unsigned char>(final - 'a' + 'A'));
        extra = SHIFT_PRESSED;
    } else if (final == '~' || final == '$' || final == '^' || final == '@') {
        // rxvt-unicode tells Shift, Ctrl and both by the last byte.
        virtualKey = TildeKey(Param(0, 0, 0), extra);
        extra |= final == '$' || final == '@' ? SHIFT_PRESSED : 0;
        extra |= final == '^' || final == '@' ? LEFT_CTRL_PRESSED : 0;
    }
    if (virtualKey == 0) {
        return false;
    }
    const int modifiers = std::max(Param(1, 0, 1) - 1, 0) & ~kKittyLocks;
    ReportKey(virtualKey, Param(1, 1, 1) != kKittyRelease, KittyControlState(modifiers) | extra);
    return true;
}

void InputDecoder::ReportKey(WORD virtualKey, bool down, DWORD controlKeyState) {
    if (exactKeys) {
        Emit(KeyRecord(virtualKey, down, controlKeyState));
    } else if (down) {
        LegacyPress(virtualKey, controlKeyState);
    }
}

void InputDecoder::FinishSgrMouse(bool release) {
    Mouse(Param(0, 0, 0), Param(1, 0, 1), Param(2, 0, 1), release);
}

void InputDecoder::Mouse(int button, int x, int y, bool release) {
    if (button < 0 || (button & 128) != 0) {
        return;  // buttons 8 to 11: nothing the console knows
    }
    const int base = button & 3;
    const bool motion = (button & 32) != 0;
    const bool wheel = (button & 64) != 0;
    // Left of or above the window is no cell (rxvt-unicode reports there,
    // with negative numbers, the release of a drag that left it; column or
    // row 0 is a garbled report). Only a release is taken from there, at
    // the nearest cell and without moving the cursor, so that no button
    // stays held for good.
    const bool onGrid = x >= 1 && y >= 1;
    const bool releases = !motion && !wheel && (release || base == 3);
    if (!onGrid && !releases) {
        return;
    }
    const SHORT column = ToShort(std::max(x, 1) - 1L);
    const SHORT row = ToShort(std::max(y, 1) - 1L);
    DWORD control = 0;
    if ((button & 4) != 0) control |= SHIFT_PRESSED;
    if ((button & 8) != 0) control |= LEFT_ALT_PRESSED;
    if ((button & 16) != 0) control |= LEFT_CTRL_PRESSED;
    static const DWORD kButtonBits[3] = {FROM_LEFT_1ST_BUTTON_PRESSED,
                                         FROM_LEFT_2ND_BUTTON_PRESSED,
                                         RIGHTMOST_BUTTON_PRESSED};

    if (motion) {
        // A motion report's button is no news about the buttons: xterm and
        // kitty name the one held, rxvt-unicode the last one used, long
        // after its release (32 after a left click, 96 after a wheel turn).
        // The buttons come from presses and releases. Only "none held" is
        // believed: kitty loses the release of a drag that left its window
        // and reports the next motion so, and no terminal sends it while a
        // button is down.
        if (base == 3) {
            buttons = 0;
        }
        lastX = column;
        lastY = row;
        positionKnown = true;
        Emit(MouseRecord(column, row, buttons, control, MOUSE_MOVED));
        return;
    }
    if (onGrid && (!positionKnown || column != lastX || row != lastY)) {
        // A console reports the pointer arriving at a cell before anything
        // happens there; a terminal may report the press alone.
        if (!(wheel && release)) {
            Emit(MouseRecord(column, row, buttons, control, MOUSE_MOVED));
        }
    }
    if (onGrid && !(wheel && release)) {
        lastX = column;
        lastY = row;
        positionKnown = true;
    }
    if (wheel) {
        if (release) {
            return;
        }
        // Up and right are positive turns of one notch.
        const bool horizontal = base >= 2;
        const bool positive = horizontal ? base == 3 : base == 0;
        const DWORD delta = static_cast<WORD>(positive ? WHEEL_DELTA : -WHEEL_DELTA);
        Emit(MouseRecord(column, row, buttons | (delta << 16), control,
                                  horizontal ? MOUSE_HWHEELED : MOUSE_WHEELED));
        return;
    }
    if (base == 3) {
        buttons = 0;  // the old encoding's release, button not named
    } else if (release) {
        buttons &= ~kButtonBits[base];
    } else {
        buttons |= kButtonBits[base];
    }
    Emit(MouseRecord(column, row, buttons, control, 0));
}

void InputDecoder::FinishKittyKey() {
    const int code = Param(0, 0, 0);
    const int modifiers = std::max(Param(1, 0, 1) - 1, 0) & ~kKittyLocks;
    const int event = Param(1, 1, 1);
    const bool down = event != kKittyRelease;
    if (down && (modifiers & kKittyCtrl) != 0 && (modifiers & (kKittyAlt | kKittyOtherModifiers)) == 0) {
        // These keys would have been signals without the protocol.
        if (code == 'c') {
            RequestSignal(InputSignal::Interrupt);
        } else if (code == '\\') {
            RequestSignal(InputSignal::Quit);
        } else if (code == 'z') {
            RequestSignal(InputSignal::Suspend);
        }
    }
    KeyCode key{};
    const bool known = FindKeyCode(code, everyKey, key);
    if (known) {
        ReportKey(key.virtualKey, down, KittyControlState(modifiers) | key.extraState);
    }
    if (everyKey && down) {
        // The text it types, as code points, when asked for with the key.
        for (int sub = 0; Groups() > 2 && sub < SubCount(2); ++sub) {
            if (Seen(2, sub)) {
                Text(static_cast<std::uint32_t>(Param(2, sub, 0)));
            }
        }
    }
}
