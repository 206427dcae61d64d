#include "platform/terminal/render/attribute_codes.h"

#include "platform/terminal/render/decimal.h"

namespace {

// The console's colour index has blue in bit 0 and red in bit 2; the
// terminal's colour numbers have them the other way round.
int TerminalColour(int index) {
    return ((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0);
}

struct CodeWriter {
    char* buffer;
    int length;
    bool first;
    void Parameter(int value) {
        if (!first) {
            buffer[length++] = ';';
        }
        first = false;
        length += WriteDecimal(value, buffer + length);
    }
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
        writer.Parameter(0);
    }
    if (!set || foreground != (old & 0x0F)) {
        writer.Parameter(((foreground & 8) != 0 ? 90 : 30) + TerminalColour(foreground));
    }
    if (!set || background != ((old >> 4) & 0x0F)) {
        writer.Parameter(((background & 8) != 0 ? 100 : 40) + TerminalColour(background));
    }
    if (reverse != oldReverse) {
        writer.Parameter(reverse ? 7 : 27);
    }
    if (underline != oldUnderline) {
        writer.Parameter(underline ? 4 : 24);
    }
    buffer[writer.length++] = 'm';
    return writer.length;
}

void AppendAttributeCodes(const Pen& from, WORD to, std::string& out) {
    char buffer[24];
    out.append(buffer, static_cast<std::size_t>(AttributeCodes(from, to, buffer)));
}
