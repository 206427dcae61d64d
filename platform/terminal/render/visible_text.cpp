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
        WORD attributes = 0;
        AppendCharacter(TerminalCharacter(CellGlyph(unit), attributes, plain), plain, out);
    }
    return out;
}
