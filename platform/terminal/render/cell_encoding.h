// How a cell's glyph is written for the character set of the terminal's
// locale. A UTF-8 terminal gets the glyph itself; an 8-bit one gets a byte
// it can show in one column: the glyph where its set has it (ASCII, or
// Latin-1 above 0xA0), else a line-drawing character of the VT100's DEC
// Special Graphics set where the terminal has that set, else an ASCII
// stand-in, so that every cell stays one column and every row its width.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api/windows_console_api.h"

struct CellEncoding {
    enum class Set { Utf8, Latin1, Latin9, Ascii };
    Set set = Set::Utf8;
    // Box characters as DEC Special Graphics, selected into G0.
    bool lineDrawing = false;
};

// The encoding for the locale's codeset (nl_langinfo's name, any case,
// with or without dashes) and the terminal's TERM. Null or empty means
// unknown: UTF-8, as before the locale was read.
CellEncoding EncodingFor(const char* codeset, const char* term);

// In a character: below 0x100 the byte itself, with this bit the byte of
// the DEC Special Graphics set; under UTF-8 the code point.
constexpr std::uint32_t kLineDrawingBit = 0x100;

// The character that shows `glyph` (a one-column code point below
// U+10000). A full block becomes a blank in its own colour: `attributes`
// then get the fill colour as both colours, without reverse or underline.
std::uint32_t TerminalCharacter(std::uint32_t glyph, WORD& attributes, const CellEncoding& encoding);

// Which set G0 must hold for a character: some bytes show the same in both.
enum class G0Set { Either, Ascii, LineDrawing, Unknown };
G0Set G0SetOf(std::uint32_t character, const CellEncoding& encoding);

// Selects `wanted` into G0 when `current` differs and it matters.
void AppendG0Set(G0Set& current, G0Set wanted, std::string& out);

// The bytes of a character, and their number (inline: move planning asks
// for every cell it might write again).
void AppendCharacter(std::uint32_t character, const CellEncoding& encoding, std::string& out);
inline int CharacterBytes(std::uint32_t character, const CellEncoding& encoding) {
    if (encoding.set != CellEncoding::Set::Utf8) {
        return 1;
    }
    return character < 0x80 ? 1 : character < 0x800 ? 2 : 3;
}
