#include "platform/terminal/render/visible_text.h"

#include "platform/stand_in/control_glyphs.h"
#include "platform/terminal/utf8/utf8.h"

std::string VisibleText(const std::string& text, const CellEncoding& encoding) {
    // Plain characters only: a line-drawing byte would need the character
    // set switched, and that is a sequence.
    CellEncoding plain = encoding;
    plain.lineDrawing = false;
    std::string out;
    out.reserve(text.size());
    for (const WCHAR unit : DecodeUtf8(text)) {
        if (unit == L'\n' || unit == L'\t') {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        if (unit == L'\r') {
            continue;
        }
        std::uint32_t glyph = unit;
        if (unit < 0x20 || unit == 0x7F) {
            glyph = ControlCodeGlyph(static_cast<unsigned char>(unit));
        } else if ((unit >= 0x80 && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000)) {
            glyph = 0xFFFD;
        }
        WORD attributes = 0;
        AppendCharacter(TerminalCharacter(glyph, attributes, plain), plain, out);
    }
    return out;
}
