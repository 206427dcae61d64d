#include "platform/terminal/render/glyph_table.h"

#if !defined(_WIN32)
#include <clocale>
#include <cwchar>
#include <locale.h>
#endif

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// One column in the C library's tables but none in others that terminals
// use (libvterm's, older xterm's): the prepended concatenation marks, which
// are format characters, and two whose category recent Unicode changed from
// combining. Written as they are, they shift or smear the cells around them.
const std::uint16_t kDisputedWidth[] = {
    0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD, 0x06DE,
    0x070F, 0x0890, 0x0891, 0x08E2, 0x1734,
};

}  // namespace

GlyphTable::GlyphTable() : oneColumn(0x10000 / 8, 0) {
#if defined(_WIN32)
    // Windows has no such tables: there the renderer writes only the
    // asciicast of a recording, whose cells are all code page 437's.
    for (std::uint8_t& eight : oneColumn) {
        eight = 0xFF;
    }
#else
    // The widths come from the C library's Unicode tables, read under a
    // UTF-8 locale of this thread only: the process's locale, which the
    // scripts see, is left alone.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    locale_t previous = utf8 != static_cast<locale_t>(0) ? uselocale(utf8) : static_cast<locale_t>(0);
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        const bool one = utf8 != static_cast<locale_t>(0)
                             ? wcwidth(static_cast<wchar_t>(unit)) == 1
                             : true;
        if (one) {
            oneColumn[unit / 8] |= static_cast<std::uint8_t>(1u << (unit % 8));
        }
    }
    if (utf8 != static_cast<locale_t>(0)) {
        uselocale(previous);
        freelocale(utf8);
    }
#endif
    for (const std::uint16_t unit : kDisputedWidth) {
        oneColumn[unit / 8] &= static_cast<std::uint8_t>(~(1u << (unit % 8)));
    }
}

std::uint32_t GlyphTable::Glyph(WCHAR unit) const {
    // What the shared rule leaves as it is must also take one column here.
    const std::uint16_t glyph = CellGlyph(unit);
    if (glyph != unit || (oneColumn[unit / 8] & (1u << (unit % 8))) != 0) {
        return glyph;
    }
    return kReplacement;
}
