#include "platform/terminal/render/attribute_codes.h"

#include <cstring>

namespace {

// The console's colour index has blue in bit 0 and red in bit 2; the
// terminal's colour numbers have them the other way round.
constexpr int TerminalColour(int index) {
    return ((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0);
}

// A parameter's digits, at most three.
struct Parameter {
    char digits[3];
    int length;
};

constexpr Parameter Digits(int value) {
    return value >= 100 ? Parameter{{'1', static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)}, 3}
                        : Parameter{{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), 0}, 2};
}

// Of each colour index, its foreground parameter (30-37, bright 90-97) and
// its background one (40-47, bright 100-107): every frame writes many of
// them, taken from here rather than made digit by digit.
struct ColourParameters {
    Parameter foreground[16];
    Parameter background[16];
};

constexpr ColourParameters MakeColourParameters() {
    ColourParameters table{};
    for (int index = 0; index < 16; ++index) {
        const int bright = (index & 8) != 0 ? 60 : 0;
        table.foreground[index] = Digits(30 + bright + TerminalColour(index));
        table.background[index] = Digits(40 + bright + TerminalColour(index));
    }
    return table;
}

constexpr ColourParameters kColours = MakeColourParameters();

struct CodeWriter {
    char* buffer;
    int length;
    bool first;
    void Write(const char* text, int count) {
        if (!first) {
            buffer[length++] = ';';
        }
        first = false;
        std::memcpy(buffer + length, text, static_cast<std::size_t>(count));
        length += count;
    }
    void Write(const Parameter& parameter) { Write(parameter.digits, parameter.length); }
};

}  // namespace

int AttributeCodes(const Pen& from, WORD to, char* buffer) {
    const bool set = from.state == Pen::State::Set;
    if (set && from.attributes == to) {
        return 0;
    }
    const int foreground = to & 0x0F;
    const int background = (to >> 4) & 0x0F;
    const bool reverse = (to & COMMON_LVB_REVERSE_VIDEO) != 0;
    const bool underline = (to & COMMON_LVB_UNDERSCORE) != 0;
    // After SGR 0 reverse video and underline are off.
    const WORD old = set ? from.attributes : 0;
    const bool oldReverse = (old & COMMON_LVB_REVERSE_VIDEO) != 0;
    const bool oldUnderline = (old & COMMON_LVB_UNDERSCORE) != 0;
    CodeWriter writer{buffer, 2, true};
    buffer[0] = '\x1b';
    buffer[1] = '[';
    if (from.state == Pen::State::Unknown) {
        writer.Write("0", 1);
    }
    if (!set || foreground != (old & 0x0F)) {
        writer.Write(kColours.foreground[foreground]);
    }
    if (!set || background != ((old >> 4) & 0x0F)) {
        writer.Write(kColours.background[background]);
    }
    if (reverse != oldReverse) {
        writer.Write(reverse ? "7" : "27", reverse ? 1 : 2);
    }
    if (underline != oldUnderline) {
        writer.Write(underline ? "4" : "24", underline ? 1 : 2);
    }
    buffer[writer.length++] = 'm';
    return writer.length;
}

void AppendAttributeCodes(const Pen& from, WORD to, std::string& out) {
    char buffer[24];
    out.append(buffer, static_cast<std::size_t>(AttributeCodes(from, to, buffer)));
}
