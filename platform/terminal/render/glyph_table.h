// What character a stored UTF-16 code unit is shown as in the terminal, so
// that every cell is one printable, one-column character and no script text
// reaches the terminal as a control character or an escape sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stand_in/control_glyphs.h"
#include "platform/api/win_types.h"

class GlyphTable {
public:
    // Reads the widths of the Unicode tables of the C library once.
    GlyphTable();

    // 0 as a space, 1-31 and 127 as their code page 437 glyphs, printable
    // one-column characters as themselves, anything else (C1 controls, lone
    // surrogates, wide, combining or unassigned characters) as U+FFFD.
    std::uint32_t Glyph(WCHAR unit) const;

private:
    std::vector<std::uint8_t> oneColumn;  // a bit per code unit
};
