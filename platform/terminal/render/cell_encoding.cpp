#include "platform/terminal/render/cell_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/terminal/render/glyph_table.h"
#include "platform/terminal/utf8/utf8.h"

namespace {

// A glyph outside ASCII and Latin-1: its ASCII stand-in and, where the
// VT100's line-drawing set has its shape, that set's byte (0 if none).
// Double and mixed box lines become single ones, the nearest it has.
struct StandIn {
    std::uint16_t glyph;
    char ascii;
    char lineDrawing;
};

// Sorted by glyph: code page 437's pictures, and the line-drawing set's own.
const StandIn kStandIns[] = {
    {0x0192, 'f', 0},   {0x0393, 'G', 0},   {0x0398, 'O', 0},   {0x03A3, 'S', 0},
    {0x03A6, 'F', 0},   {0x03A9, 'O', 0},   {0x03B1, 'a', 0},   {0x03B4, 'd', 0},
    {0x03B5, 'e', 0},   {0x03C0, 'p', '{'}, {0x03C3, 's', 0},   {0x03C4, 't', 0},
    {0x03C6, 'f', 0},   {0x2022, '*', 0},   {0x2026, '.', 0},   {0x203C, '!', 0},
    {0x207F, 'n', 0},   {0x20A7, 'P', 0},   {0x2190, '<', 0},   {0x2191, '^', 0},
    {0x2192, '>', 0},   {0x2193, 'v', 0},   {0x2194, '-', 0},   {0x2195, '|', 0},
    {0x21A8, '|', 0},   {0x2219, '.', '~'}, {0x221A, 'v', 0},   {0x221E, '8', 0},
    {0x221F, 'L', 'm'}, {0x2229, 'n', 0},   {0x2248, '~', 0},   {0x2260, '#', '|'},
    {0x2261, '=', 0},   {0x2264, '<', 'y'}, {0x2265, '>', 'z'}, {0x2302, '^', 0},
    {0x2310, '-', 0},   {0x2320, '(', 0},   {0x2321, ')', 0},   {0x23BA, '-', 'o'},
    {0x23BB, '-', 'p'}, {0x23BC, '-', 'r'}, {0x23BD, '_', 's'}, {0x2409, 'T', 'b'},
    {0x240A, 'L', 'e'}, {0x240B, 'V', 'i'}, {0x240C, 'F', 'c'}, {0x240D, 'R', 'd'},
    {0x2424, 'N', 'h'}, {0x2500, '-', 'q'},
    {0x2502, '|', 'x'}, {0x250C, '+', 'l'}, {0x2510, '+', 'k'}, {0x2514, '+', 'm'},
    {0x2518, '+', 'j'}, {0x251C, '+', 't'}, {0x2524, '+', 'u'}, {0x252C, '+', 'w'},
    {0x2534, '+', 'v'}, {0x253C, '+', 'n'}, {0x2550, '=', 'q'}, {0x2551, '|', 'x'},
    {0x2552, '+', 'l'}, {0x2553, '+', 'l'}, {0x2554, '+', 'l'}, {0x2555, '+', 'k'},
    {0x2556, '+', 'k'}, {0x2557, '+', 'k'}, {0x2558, '+', 'm'}, {0x2559, '+', 'm'},
    {0x255A, '+', 'm'}, {0x255B, '+', 'j'}, {0x255C, '+', 'j'}, {0x255D, '+', 'j'},
    {0x255E, '+', 't'}, {0x255F, '+', 't'}, {0x2560, '+', 't'}, {0x2561, '+', 'u'},
    {0x2562, '+', 'u'}, {0x2563, '+', 'u'}, {0x2564, '+', 'w'}, {0x2565, '+', 'w'},
    {0x2566, '+', 'w'}, {0x2567, '+', 'v'}, {0x2568, '+', 'v'}, {0x2569, '+', 'v'},
    {0x256A, '+', 'n'}, {0x256B, '+', 'n'}, {0x256C, '+', 'n'}, {0x2580, '"', 0},
    {0x2584, '_', 0},   {0x2588, '#', 0},   {0x258C, '[', 0},   {0x2590, ']', 0},
    {0x2591, '.', 0},   {0x2592, ':', 'a'}, {0x2593, '#', 0},   {0x25A0, '#', 0},
    {0x25AC, '=', 0},   {0x25B2, '^', 0},   {0x25BA, '>', 0},   {0x25BC, 'v', 0},
    {0x25C4, '<', 0},   {0x25C6, '*', '`'}, {0x25CB, 'o', 0},   {0x25D8, '#', 0},
    {0x25D9, '0', 0},   {0x263A, '@', 0},   {0x263B, '@', 0},   {0x263C, '*', 0},
    {0x2640, 'F', 0},   {0x2642, 'M', 0},   {0x2660, 'S', 0},   {0x2663, 'C', 0},
    {0x2665, 'H', 0},   {0x2666, 'D', '`'}, {0x266A, 'd', 0},   {0x266B, 'd', 0},
};

// Latin-1's upper half, U+00A0 to U+00FF, in ASCII: the letter without
// its accent, the sign's nearest look.
const char kLatin1InAscii[] =
    " !cL*Y|S\"ca<--R-"
    "o+23'uP.,1o>%%%?"
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiii"
    "dnooooo/ouuuuypy";

// Of Latin-1's upper half, the line-drawing set has these.
char LatinLineDrawing(std::uint32_t glyph) {
    switch (glyph) {
    case 0x00A3: return '}';
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x00B7: return '~';
    default: return 0;
    }
}

// The eight places where ISO 8859-15 differs from Latin-1.
bool Latin9Differs(std::uint32_t glyph) {
    switch (glyph) {
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE:
        return true;
    default:
        return false;
    }
}

// "UTF-8", "utf8", "ISO_8859-1" alike: lower case, no dashes or underscores.
std::string Normalized(const char* name) {
    std::string out;
    for (; *name != '\0'; ++name) {
        if (*name != '-' && *name != '_') {
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*name))));
        }
    }
    return out;
}

}  // namespace

CellEncoding EncodingFor(const char* codeset, const char* term) {
    CellEncoding encoding;
    if (codeset == nullptr || codeset[0] == '\0') {
        return encoding;
    }
    const std::string name = Normalized(codeset);
    if (name == "utf8") {
        return encoding;
    }
    encoding.set = name == "iso88591" ? CellEncoding::Set::Latin1
                 : name == "iso885915" ? CellEncoding::Set::Latin9
                 : CellEncoding::Set::Ascii;
    // The Linux console in its (default) UTF-8 mode ignores the choice of
    // set and would show the letters; everywhere else the VT100's set is
    // there, in tmux and GNU screen translated for the terminal outside.
    encoding.lineDrawing = term == nullptr || std::strncmp(term, "linux", 5) != 0;
    return encoding;
}

std::uint32_t TerminalCharacter(std::uint32_t glyph, WORD& attributes, const CellEncoding& encoding) {
    if (encoding.set == CellEncoding::Set::Utf8 || glyph < 0x80) {
        return glyph;
    }
    if (glyph == 0x2588) {
        // A full block is its colour: a blank with that as its background.
        const WORD fill = (attributes & COMMON_LVB_REVERSE_VIDEO) != 0 ? (attributes >> 4) & 0x0F : attributes & 0x0F;
        attributes = static_cast<WORD>(fill | fill << 4);
        return ' ';
    }
    if (glyph >= 0xA0 && glyph <= 0xFF) {
        const bool native = encoding.set == CellEncoding::Set::Latin1 ||
                            (encoding.set == CellEncoding::Set::Latin9 && !Latin9Differs(glyph));
        if (native) {
            return glyph;
        }
        const char line = encoding.lineDrawing ? LatinLineDrawing(glyph) : 0;
        return line != 0 ? kLineDrawingBit | static_cast<unsigned char>(line)
                         : static_cast<unsigned char>(kLatin1InAscii[glyph - 0xA0]);
    }
    const StandIn* end = kStandIns + sizeof kStandIns / sizeof kStandIns[0];
    const StandIn* found = std::lower_bound(kStandIns, end, glyph,
                                            [](const StandIn& entry, std::uint32_t g) { return entry.glyph < g; });
    if (found == end || found->glyph != glyph) {
        return '?';
    }
    if (encoding.lineDrawing && found->lineDrawing != 0) {
        return kLineDrawingBit | static_cast<unsigned char>(found->lineDrawing);
    }
    return static_cast<unsigned char>(found->ascii);
}

G0Set G0SetOf(std::uint32_t character, const CellEncoding& encoding) {
    if (!encoding.lineDrawing) {
        return G0Set::Either;
    }
    if ((character & kLineDrawingBit) != 0) {
        return G0Set::LineDrawing;
    }
    // The VT100 set differs from ASCII from 0x5F on (0x5F itself some
    // terminals draw as a blank), and the Linux console's and kitty's also
    // at + , - . 0, which they draw as arrows and a block (mlterm as
    // nothing): those go out as ASCII too. The upper half never goes
    // through G0.
    const bool differs = (character >= 0x5F && character < 0x80) || (character >= '+' && character <= '0' && character != '/');
    return differs ? G0Set::Ascii : G0Set::Either;
}

void AppendG0Set(G0Set& current, G0Set wanted, std::string& out) {
    if (wanted == G0Set::Either && current != G0Set::Unknown) {
        return;
    }
    const G0Set chosen = wanted == G0Set::Either ? G0Set::Ascii : wanted;
    if (chosen != current) {
        out += chosen == G0Set::LineDrawing ? "\x1b(0" : "\x1b(B";
        current = chosen;
    }
}

void AppendCharacter(std::uint32_t character, const CellEncoding& encoding, std::string& out) {
    if (encoding.set == CellEncoding::Set::Utf8) {
        AppendUtf8(character, out);
    } else {
        out.push_back(static_cast<char>(character & 0xFF));
    }
}
