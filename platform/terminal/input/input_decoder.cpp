// The byte-by-byte state machine; what each finished report means is in
// input_reports.cpp.
#include "platform/terminal/input/input_decoder.h"

#include <algorithm>

// The Escape timeout: a terminal writes a whole escape sequence at once, so
// its bytes arrive together unless a slow link (SSH, a serial line, a
// multiplexer under load) splits them. 40 ms is two update steps: long
// enough to join the parts of a sequence split in transit, short enough
// that an Escape press is seen within about one frame at 30 frames a
// second. Terminals that speak the kitty keyboard protocol report Escape as
// a sequence of its own and never wait for it.

namespace {

// Any sequence body still open this long after its last byte is given up,
// so that a lost terminator cannot swallow the input for good.
constexpr std::int64_t kStringTimeoutNs = 1'000'000'000;
// Numbers are kept short of overflow; a longer one is garbage anyway.
constexpr unsigned long kNumberLimit = 100'000'000;

constexpr const char kPasteEnd[] = "\x1b[201~";

// Text handed out by one poll at most: a paste of a whole file is cut
// there, so that a flood neither holds the frame loop nor takes memory.
constexpr std::size_t kMostTextPerPoll = 64 << 10;

// The key a byte of the legacy encoding is, besides Enter, Escape and
// Space, with the modifiers it tells of: a letter (Shift for a capital),
// a digit, Backspace (DEL, or BS from some), Tab, and Ctrl with a letter
// or Space as a control code. False for a byte that is no key of ours.
bool LegacyKeyOfByte(unsigned char byte, WORD& virtualKey, DWORD& state) {
    state = 0;
    if (byte >= 'a' && byte <= 'z') {
        virtualKey = static_cast<WORD>('A' + (byte - 'a'));
    } else if (byte >= 'A' && byte <= 'Z') {
        virtualKey = byte;
        state = SHIFT_PRESSED;
    } else if (byte >= '0' && byte <= '9') {
        virtualKey = byte;
    } else if (byte == 0x7f || byte == 0x08) {
        virtualKey = VK_BACK;
    } else if (byte == '\t') {
        virtualKey = VK_TAB;
    } else if (byte == 0) {
        virtualKey = VK_SPACE;
        state = LEFT_CTRL_PRESSED;
    } else if (byte <= 26 && byte != '\r' && byte != '\n') {
        virtualKey = static_cast<WORD>('A' + (byte - 1));
        state = LEFT_CTRL_PRESSED;
    } else {
        return false;  // Ctrl with a sign (28 to 31), a sign, or no ASCII
    }
    return true;
}

}  // namespace

InputDecoder::InputDecoder()
    : everyKey(false),
      exactKeys(false),
      suspendByte(-1),
      state(State::Ground),
      escapeSince(0),
      csiPrefix(0),
      csiIntermediate(0),
      csiOverflow(false),
      args{},
      argCount(0),
      groups(0),
      groupSubs(0),
      x10Count(0),
      x10Bytes{},
      pasteMatch(0),
      textUnits(0),
      buttons(0),
      lastX(0),
      lastY(0),
      positionKnown(false),
      decodeNs(0),
      escapeByteNs(0),
      heldEscapes(0),
      heldEscapeNs(0) {}

void InputDecoder::Decode(const char* bytes, std::size_t count, std::int64_t nowNs,
                          const std::vector<ArrivalRun>* arrivals) {
    decodeNs = nowNs;
    textUnits = 0;
    legacy.everyKey = everyKey;
    legacy.BeginPoll(nowNs);
    std::size_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (arrivals != nullptr) {
            while (run < arrivals->size() && i >= (*arrivals)[run].end) {
                ++run;
            }
            const bool known = run < arrivals->size() && (*arrivals)[run].ns >= 0;
            decodeNs = known ? std::min((*arrivals)[run].ns, nowNs) : nowNs;
        }
        Feed(static_cast<unsigned char>(bytes[i]));
    }
    decodeNs = nowNs;
    if (count > 0) {
        escapeSince = nowNs;
    }
    if (state != State::Ground) {
        const bool longBody = state == State::String || state == State::StringEscape ||
                              state == State::Paste;
        const std::int64_t limit = longBody ? kStringTimeoutNs : kEscapeTimeoutNs;
        if (nowNs - escapeSince >= limit) {
            if (state == State::Escape) {
                LoneEscape();
            }
            state = State::Ground;
        }
    }
    if (state == State::Escape) {
        // Likely a repeat of a held Escape, known only a read or a timeout
        // later: meanwhile the key is not let go.
        legacy.Pending(VK_ESCAPE, escapeByteNs);
    }
    legacy.EndPoll(RecordSink{events.context, events.record});
}

void InputDecoder::Reset() {
    state = State::Ground;
    heldEscapes = 0;
    pasteMatch = 0;
    utf8.Reset();
    legacy.Reset();
}

bool InputDecoder::HasPartial() const {
    return state != State::Ground || legacy.Waiting();
}

void InputDecoder::Feed(unsigned char byte) {
    switch (state) {
    case State::Ground:
        GroundByte(byte);
        break;
    case State::Escape:
        EscapeByte(byte);
        break;
    case State::Csi:
        CsiByte(byte);
        break;
    case State::Ss3:
        Ss3Byte(byte);
        break;
    case State::String:
        if (byte == 0x07) {
            state = State::Ground;
        } else if (byte == 0x1b) {
            state = State::StringEscape;
        }
        break;
    case State::StringEscape:
        if (byte == '\\') {
            state = State::Ground;
        } else {
            // An escape inside a string ends it and starts a sequence.
            state = State::Escape;
            EscapeByte(byte);
        }
        break;
    case State::X10Mouse:
        x10Bytes[x10Count++] = byte;
        if (x10Count == 3) {
            state = State::Ground;
            Mouse(x10Bytes[0] - 32, x10Bytes[1] - 32, x10Bytes[2] - 32, false);
        }
        break;
    case State::Paste:
        PasteByte(byte);
        break;
    }
    if (byte == 0x1b) {
        escapeByteNs = decodeNs;
    }
}

void InputDecoder::GroundByte(unsigned char byte) {
    if (utf8.Inside() && (byte & 0xC0) != 0x80) {
        utf8.Reset();  // a character broken off: dropped
    }
    if (byte == suspendByte) {
        RequestSignal(InputSignal::Suspend);
    } else if (byte == 0x1b) {
        state = State::Escape;
    } else if (byte == '\r' || byte == '\n') {
        LegacyPress(VK_RETURN, 0);
    } else if (byte == ' ') {
        LegacyPress(VK_SPACE, 0);
        if (everyKey) {
            Text(' ');
        }
    } else if (everyKey) {
        EveryKeyByte(byte);
    }
    // Otherwise everything else, text included, is dropped.
}

void InputDecoder::EveryKeyByte(unsigned char byte) {
    if (byte >= 0x80) {
        TextByte(byte);
        return;
    }
    if (byte > ' ' && byte < 0x7f) {
        Text(byte);
    }
    WORD virtualKey = 0;
    DWORD state = 0;
    if (LegacyKeyOfByte(byte, virtualKey, state)) {
        LegacyPress(virtualKey, state);
    }
}

void InputDecoder::TextByte(unsigned char byte) {
    std::uint32_t character = utf8.Feed(byte);
    if (utf8.BrokeOff()) {
        character = utf8.Feed(byte);  // the character broken off is dropped
    }
    if (character < Utf8Reader::kMore) {
        Text(character);
    }
}

void InputDecoder::Text(std::uint32_t character) {
    // Control codes are keys (Enter, Tab) or nothing, never text.
    if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) {
        return;
    }
    const std::size_t units = character > 0xFFFF ? 2 : 1;
    if (textUnits + units > kMostTextPerPoll) {
        return;
    }
    textUnits += units;
    if (units == 2) {
        Emit(TextRecord(static_cast<WCHAR>(0xD800 + ((character - 0x10000) >> 10))));
        Emit(TextRecord(static_cast<WCHAR>(0xDC00 + (character & 0x3FF))));
    } else {
        Emit(TextRecord(static_cast<WCHAR>(character)));
    }
}

void InputDecoder::EscapeByte(unsigned char byte) {
    state = State::Ground;
    if (byte != 0x1b) {
        PressHeldEscapes();
    }
    switch (byte) {
    case '[':
        StartCsi();
        state = State::Csi;
        break;
    case 'O':
        state = State::Ss3;
        break;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
        state = State::String;
        break;
    case 0x1b:
        // Escape pressed twice: the first is a key, the second may start
        // more. Sent together (a multiplexer's pair), the two are pressed
        // together, once the second is known.
        if (decodeNs - escapeByteNs < kTogetherNs) {
            if (heldEscapes++ == 0) {
                heldEscapeNs = escapeByteNs;
            }
        } else {
            LoneEscape();
        }
        state = State::Escape;
        break;
    case '\r':
    case '\n':
        LegacyPress(VK_RETURN, LEFT_ALT_PRESSED);
        break;
    case ' ':
        LegacyPress(VK_SPACE, LEFT_ALT_PRESSED);
        break;
    default: {
        // Alt with another key: the key, typing nothing, for a game that
        // reads them all.
        WORD virtualKey = 0;
        DWORD keyState = 0;
        if (everyKey && LegacyKeyOfByte(byte, virtualKey, keyState)) {
            LegacyPress(virtualKey, keyState | LEFT_ALT_PRESSED);
        }
        break;
    }
    }
}

void InputDecoder::Ss3Byte(unsigned char byte) {
    state = State::Ground;
    if (byte == 0x1b) {
        state = State::Escape;
    } else if (byte == 'M') {
        LegacyPress(VK_RETURN, ENHANCED_KEY);  // keypad Enter
    } else if (everyKey) {
        // The cursor and function keys in the application form, and
        // rxvt-unicode's Ctrl with an arrow, in lower case.
        const bool ctrl = byte >= 'a' && byte <= 'd';
        const WORD virtualKey = CursorOrFunctionKey(ctrl ? static_cast<unsigned char>(byte - 'a' + 'A') : byte);
        if (virtualKey != 0) {
            LegacyPress(virtualKey, ctrl ? LEFT_CTRL_PRESSED : 0);
        }
    }
}

void InputDecoder::StartCsi() {
    csiPrefix = 0;
    csiIntermediate = 0;
    csiOverflow = false;
    args[0] = kArgMissing;
    argCount = 1;
    groups = 1;
    groupSubs = 1;
}

void InputDecoder::CsiByte(unsigned char byte) {
    Arg& arg = CurrentArg();
    const bool missing = (arg & kArgValue) == kArgMissing;
    if (byte >= '0' && byte <= '9') {
        if (csiIntermediate != 0) {
            csiOverflow = true;  // parameters after intermediates: malformed
            return;
        }
        const Arg value = missing ? 0 : arg & kArgValue;
        if (value < kNumberLimit) {
            arg = (arg & ~kArgValue) | (value * 10 + static_cast<Arg>(byte - '0'));
        }
    } else if (byte == ';' || byte == ':') {
        const bool sub = byte == ':';
        if (sub ? groupSubs == kMaxSubParams : groups == kMaxParams) {
            csiOverflow = true;
        } else {
            if (sub) {
                arg |= kArgMore;
                ++groupSubs;
            } else {
                ++groups;
                groupSubs = 1;
            }
            args[argCount++] = kArgMissing;
        }
    } else if (byte >= '<' && byte <= '?') {
        if (argCount == 1 && missing && csiPrefix == 0) {
            csiPrefix = byte;
        } else {
            csiOverflow = true;
        }
    } else if (byte == '-' && csiPrefix == '<' && csiIntermediate == 0 && missing && (arg & kArgNegative) == 0) {
        // rxvt-unicode's mouse positions left of or above its window.
        arg |= kArgNegative;
    } else if (byte == '$' && everyKey && csiPrefix == 0 && csiIntermediate == 0 && !missing) {
        // rxvt-unicode ends Shift with a key of the "~" form so.
        state = State::Ground;
        FinishCsi(byte);
    } else if (byte >= 0x20 && byte <= 0x2f) {
        csiIntermediate = byte;
    } else if (byte >= 0x40 && byte <= 0x7e) {
        state = State::Ground;
        FinishCsi(byte);
    } else if (byte == 0x1b) {
        state = State::Escape;  // the sequence broke off; a new one begins
    } else if (byte >= 0x80) {
        state = State::Ground;
    }
    // Other control bytes inside a sequence are ignored.
}

int InputDecoder::SubCount(int index) const {
    int group = 0;
    int count = 0;
    for (int i = 0; i < argCount && group <= index; ++i) {
        count += group == index ? 1 : 0;
        group += (args[i] & kArgMore) != 0 ? 0 : 1;
    }
    return count;
}

InputDecoder::Arg InputDecoder::ArgAt(int index, int sub) const {
    int group = 0;
    int at = 0;
    for (int i = 0; i < argCount; ++i) {
        if (group == index && at == sub) {
            return args[i];
        }
        if ((args[i] & kArgMore) != 0) {
            ++at;
        } else {
            ++group;
            at = 0;
        }
    }
    return kArgMissing;
}

bool InputDecoder::Seen(int index, int sub) const {
    return (ArgAt(index, sub) & kArgValue) != kArgMissing;
}

int InputDecoder::Param(int index, int sub, int fallback) const {
    const Arg arg = ArgAt(index, sub);
    const long value = static_cast<long>(arg & kArgValue);
    if (value == kArgMissing) {
        return fallback;
    }
    return static_cast<int>((arg & kArgNegative) != 0 ? -value : value);
}

void InputDecoder::PasteByte(unsigned char byte) {
    // Pasted text is text alone, for a game that reads it, its line breaks
    // no Enter presses; otherwise it is dropped whole. Only the end marker
    // is looked for, so a paste of any length needs no memory.
    if (static_cast<char>(byte) == kPasteEnd[pasteMatch]) {
        ++pasteMatch;
        if (kPasteEnd[pasteMatch] == '\0') {
            state = State::Ground;
            pasteMatch = 0;
        }
        return;
    }
    if (everyKey) {
        // What began like the end marker was text after all.
        for (int i = 1; i < pasteMatch; ++i) {
            TextByte(static_cast<unsigned char>(kPasteEnd[i]));
        }
    }
    pasteMatch = byte == 0x1b ? 1 : 0;
    if (everyKey && pasteMatch == 0) {
        TextByte(byte);
    }
}

void InputDecoder::LegacyPress(WORD virtualKey, DWORD controlKeyState) {
    legacy.Press(virtualKey, controlKeyState, decodeNs);
}

void InputDecoder::PressHeldEscapes() {
    for (; heldEscapes > 0; --heldEscapes) {
        legacy.Press(VK_ESCAPE, 0, heldEscapeNs);
    }
}

void InputDecoder::LoneEscape() {
    // Known for a lone Escape only a read or a timeout later, but pressed
    // when its byte came: "ESC ESC" in one read (tmux and GNU screen send
    // two Escapes so) is then bytes sent together, not a key repeating.
    PressHeldEscapes();
    legacy.Press(VK_ESCAPE, 0, escapeByteNs);
}
