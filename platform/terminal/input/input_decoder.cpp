// The byte-by-byte state machine; what each finished report means is in
// input_reports.cpp.
#include "platform/terminal/input/input_decoder.h"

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
constexpr int kNumberLimit = 100'000'000;

constexpr const char kPasteEnd[] = "\x1b[201~";

}  // namespace

InputDecoder::InputDecoder()
    : exactKeys(false),
      kittyAnswered(false),
      deviceAnswered(false),
      reportedRow(-1),
      suspendByte(-1),
      interruptRequests(0),
      quitRequests(0),
      suspendRequests(0),
      state(State::Ground),
      escapeSince(0),
      csiPrefix(0),
      csiIntermediate(0),
      csiOverflow(false),
      paramCount(0),
      subCount{},
      params{},
      paramSeen{},
      paramNegative{},
      x10Count(0),
      x10Bytes{},
      pasteMatch(0),
      buttons(0),
      lastX(0),
      lastY(0),
      positionKnown(false),
      decodeNs(0),
      escapeByteNs(0),
      heldEscapes(0),
      heldEscapeNs(0) {}

void InputDecoder::Decode(const char* bytes, std::size_t count, std::int64_t nowNs,
                          std::vector<INPUT_RECORD>& out) {
    decodeNs = nowNs;
    legacy.BeginPoll(nowNs);
    for (std::size_t i = 0; i < count; ++i) {
        Feed(static_cast<unsigned char>(bytes[i]), out);
    }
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
    legacy.EndPoll(out);
}

void InputDecoder::Reset() {
    state = State::Ground;
    heldEscapes = 0;
    pasteMatch = 0;
    legacy.Reset();
}

bool InputDecoder::HasPartial() const {
    return state != State::Ground || legacy.Waiting();
}

void InputDecoder::Feed(unsigned char byte, std::vector<INPUT_RECORD>& out) {
    switch (state) {
    case State::Ground:
        GroundByte(byte);
        break;
    case State::Escape:
        EscapeByte(byte, out);
        break;
    case State::Csi:
        CsiByte(byte, out);
        break;
    case State::Ss3:
        state = State::Ground;
        if (byte == 0x1b) {
            state = State::Escape;
        } else if (byte == 'M') {
            LegacyPress(VK_RETURN, ENHANCED_KEY);  // keypad Enter
        }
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
            EscapeByte(byte, out);
        }
        break;
    case State::X10Mouse:
        x10Bytes[x10Count++] = byte;
        if (x10Count == 3) {
            state = State::Ground;
            Mouse(x10Bytes[0] - 32, x10Bytes[1] - 32, x10Bytes[2] - 32, false, out);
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
    if (byte == suspendByte) {
        ++suspendRequests;
    } else if (byte == 0x1b) {
        state = State::Escape;
    } else if (byte == '\r' || byte == '\n') {
        LegacyPress(VK_RETURN, 0);
    } else if (byte == ' ') {
        LegacyPress(VK_SPACE, 0);
    }
    // Everything else, text included, is dropped.
}

void InputDecoder::EscapeByte(unsigned char byte, std::vector<INPUT_RECORD>&) {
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
    default:
        break;  // Alt with some other key
    }
}

void InputDecoder::StartCsi() {
    csiPrefix = 0;
    csiIntermediate = 0;
    csiOverflow = false;
    paramCount = 1;
    for (int i = 0; i < kMaxParams; ++i) {
        subCount[i] = 1;
        for (int j = 0; j < kMaxSubParams; ++j) {
            params[i][j] = 0;
            paramSeen[i][j] = false;
            paramNegative[i][j] = false;
        }
    }
}

void InputDecoder::CsiByte(unsigned char byte, std::vector<INPUT_RECORD>& out) {
    if (byte >= '0' && byte <= '9') {
        if (csiIntermediate != 0) {
            csiOverflow = true;  // parameters after intermediates: malformed
            return;
        }
        int& value = params[paramCount - 1][subCount[paramCount - 1] - 1];
        paramSeen[paramCount - 1][subCount[paramCount - 1] - 1] = true;
        if (value < kNumberLimit) {
            value = value * 10 + (byte - '0');
        }
    } else if (byte == ';') {
        if (paramCount == kMaxParams) {
            csiOverflow = true;
        } else {
            ++paramCount;
        }
    } else if (byte == ':') {
        if (subCount[paramCount - 1] == kMaxSubParams) {
            csiOverflow = true;
        } else {
            ++subCount[paramCount - 1];
        }
    } else if (byte >= '<' && byte <= '?') {
        const bool first = paramCount == 1 && subCount[0] == 1 && !paramSeen[0][0] && csiPrefix == 0;
        if (first) {
            csiPrefix = byte;
        } else {
            csiOverflow = true;
        }
    } else if (byte == '-' && csiPrefix == '<' && csiIntermediate == 0 &&
               !paramSeen[paramCount - 1][subCount[paramCount - 1] - 1] &&
               !paramNegative[paramCount - 1][subCount[paramCount - 1] - 1]) {
        // rxvt-unicode's mouse positions left of or above its window.
        paramNegative[paramCount - 1][subCount[paramCount - 1] - 1] = true;
    } else if (byte >= 0x20 && byte <= 0x2f) {
        csiIntermediate = byte;
    } else if (byte >= 0x40 && byte <= 0x7e) {
        state = State::Ground;
        FinishCsi(byte, out);
    } else if (byte == 0x1b) {
        state = State::Escape;  // the sequence broke off; a new one begins
    } else if (byte >= 0x80) {
        state = State::Ground;
    }
    // Other control bytes inside a sequence are ignored.
}

int InputDecoder::Param(int index, int sub, int fallback) const {
    if (index < paramCount && sub < subCount[index] && paramSeen[index][sub]) {
        return paramNegative[index][sub] ? -params[index][sub] : params[index][sub];
    }
    return fallback;
}

void InputDecoder::PasteByte(unsigned char byte) {
    // Pasted text is dropped whole, its line breaks included; only the
    // end marker is looked for, so a paste of any length needs no memory.
    if (static_cast<char>(byte) == kPasteEnd[pasteMatch]) {
        ++pasteMatch;
        if (kPasteEnd[pasteMatch] == '\0') {
            state = State::Ground;
            pasteMatch = 0;
        }
    } else {
        pasteMatch = byte == 0x1b ? 1 : 0;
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
