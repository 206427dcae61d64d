// What a VT100 shows for the bytes 0x60 to 0x7E of its line-drawing set
// (DEC Special Graphics), and what libvterm shows for what the renderer
// writes, as the tests read a terminal's screen.
#pragma once

#include <cstdint>

#include "platform/terminal/render/cell_encoding.h"

inline std::uint32_t Vt100LineDrawing(unsigned char byte) {
    static const std::uint32_t kShown[31] = {
        0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
        0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524,
        0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
    };
    return byte >= 0x60 && byte <= 0x7E ? kShown[byte - 0x60] : byte;
}

// What libvterm shows for a character the renderer wrote (see
// TerminalCharacter) in UTF-8 or ASCII: it draws the line-drawing set's
// less and greater or equal slanted.
inline std::uint32_t LibvtermShows(std::uint32_t character, bool utf8) {
    if (utf8 || (character & kLineDrawingBit) == 0) {
        return character;
    }
    const std::uint32_t shown = Vt100LineDrawing(static_cast<unsigned char>(character));
    return shown == 0x2264 ? 0x2A7D : shown == 0x2265 ? 0x2A7E : shown;
}
