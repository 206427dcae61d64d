// Glyphs as characters of an 8-bit terminal: the encoding a locale and a
// terminal give, that every glyph becomes one byte the terminal shows in
// one column, and what it shows, against the VT100's line-drawing set.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/terminal/render/cell_encoding.h"
#include "platform/terminal/render/glyph_table.h"
#include "platform/terminal/render/visible_text.h"
#include "script/code_page_437.h"
#include "tests/platform/terminal/render/vt100_line_drawing.h"

namespace {

using Set = CellEncoding::Set;

const CellEncoding kAscii{Set::Ascii, false};
const CellEncoding kAsciiLines{Set::Ascii, true};
const CellEncoding kLatin1Lines{Set::Latin1, true};
const CellEncoding kLatin9{Set::Latin9, false};

std::uint32_t Character(std::uint32_t glyph, const CellEncoding& encoding) {
    WORD attributes = 0x07;
    return TerminalCharacter(glyph, attributes, encoding);
}

// What a terminal in `codeset` shows for each byte of its upper half, as the
// C library's converter reads that set (0 where it has none).
struct UpperHalf {
    explicit UpperHalf(const char* codeset) : shown{} {
        iconv_t converter = iconv_open("UTF-32LE", codeset);
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            return;
        }
        for (int byte = 0xA0; byte <= 0xFF; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* from = &in;
            char* to = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            if (iconv(converter, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) {
                shown[byte - 0xA0] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
            }
        }
        iconv_close(converter);
    }
    std::uint32_t shown[0x60];
};

TEST(CellEncodingTest, TheLocalesCodesetAndTheTerminalPickTheEncoding) {
    struct Case {
        const char* codeset;
        const char* term;
        Set set;
        bool lineDrawing;
    };
    const Case cases[] = {
        {"UTF-8", "xterm", Set::Utf8, false},
        {"utf8", "linux", Set::Utf8, false},
        {nullptr, "xterm", Set::Utf8, false},  // not known: as before
        {"", "xterm", Set::Utf8, false},
        {"ANSI_X3.4-1968", "xterm-256color", Set::Ascii, true},
        {"ANSI_X3.4-1968", nullptr, Set::Ascii, true},
        {"ISO-8859-1", "rxvt-unicode", Set::Latin1, true},
        {"iso88591", "screen", Set::Latin1, true},
        {"ISO-8859-15", "tmux-256color", Set::Latin9, true},
        {"KOI8-R", "xterm", Set::Ascii, true},
        {"ISO-8859-2", "xterm", Set::Ascii, true},  // its upper half is not Latin-1's
        // The Linux console in UTF-8 mode ignores a choice of set.
        {"ANSI_X3.4-1968", "linux", Set::Ascii, false},
        {"ISO-8859-1", "linux-16color", Set::Latin1, false},
    };
    for (const Case& c : cases) {
        const CellEncoding encoding = EncodingFor(c.codeset, c.term);
        EXPECT_EQ(encoding.set, c.set) << (c.codeset ? c.codeset : "null") << " " << (c.term ? c.term : "null");
        EXPECT_EQ(encoding.lineDrawing, c.lineDrawing) << (c.codeset ? c.codeset : "null") << " " << (c.term ? c.term : "null");
    }
}

TEST(CellEncodingTest, EveryGlyphIsOneByteTheTerminalShowsInOneColumn) {
    GlyphTable glyphs;
    const UpperHalf latin1("ISO-8859-1");
    const UpperHalf latin9("ISO-8859-15");
    ASSERT_EQ(latin9.shown[0xA4 - 0xA0], 0x20ACu) << "no ISO-8859-15 converter";
    const CellEncoding encodings[] = {kAscii, kAsciiLines, kLatin1Lines, kLatin9};
    for (const CellEncoding& encoding : encodings) {
        const UpperHalf& terminal = encoding.set == Set::Latin9 ? latin9 : latin1;
        for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
            const std::uint32_t glyph = glyphs.Glyph(static_cast<WCHAR>(unit));
            const std::uint32_t c = Character(glyph, encoding);
            const bool ascii = c >= 0x20 && c < 0x7F;
            const bool upperHalf = encoding.set != Set::Ascii && c >= 0xA0 && c <= 0xFF;
            const bool lineDrawing = encoding.lineDrawing && (c & kLineDrawingBit) != 0 &&
                                     (c & 0xFF) >= 0x60 && (c & 0xFF) <= 0x7E;
            ASSERT_TRUE(ascii || upperHalf || lineDrawing) << "unit " << unit << " as " << c;
            ASSERT_EQ(CharacterBytes(c, encoding), 1);
            std::string bytes;
            AppendCharacter(c, encoding, bytes);
            ASSERT_EQ(bytes, std::string(1, static_cast<char>(c & 0xFF)));
            // Only what is not in the set is replaced.
            if (glyph < 0x7F || (upperHalf && glyph <= 0xFF)) {
                ASSERT_EQ(c, glyph == 0x2588 ? ' ' : glyph) << "unit " << unit;
            }
            // A byte of the upper half shows the glyph itself, never another
            // letter (Latin-9's euro sign where the currency sign was meant).
            if (upperHalf) {
                ASSERT_EQ(terminal.shown[c - 0xA0], glyph) << "unit " << unit << " as " << c;
            }
            // The line-drawing set's own characters are drawn with it.
            if (encoding.lineDrawing && glyph > 0xFF) {
                for (unsigned char byte = 0x60; byte <= 0x7E; ++byte) {
                    if (Vt100LineDrawing(byte) == glyph) {
                        ASSERT_EQ(c, kLineDrawingBit | byte) << "unit " << unit;
                    }
                }
            }
        }
    }
}

TEST(CellEncodingTest, CodePage437GlyphsAsTheLineDrawingSetOrStandIns) {
    struct Case {
        unsigned char byte;  // of script text
        char lineDrawing;    // its byte in the line-drawing set, or 0
        char ascii;          // its stand-in without that set
    };
    const Case cases[] = {
        {218, 'l', '+'}, {196, 'q', '-'}, {179, 'x', '|'}, {197, 'n', '+'},  // single lines
        {201, 'l', '+'}, {205, 'q', '='}, {186, 'x', '|'}, {206, 'n', '+'},  // double: single
        {207, 'v', '+'}, {199, 't', '+'}, {181, 'u', '+'}, {210, 'w', '+'},  // mixed: single
        {177, 'a', ':'}, {248, 'f', 'o'}, {241, 'g', '+'}, {243, 'y', '<'},  // shade, degree, ±, ≤
        {227, '{', 'p'}, {156, '}', 'L'}, {250, '~', '.'}, {4, '`', 'D'},    // π, £, ·, ♦
        {130, 0, 'e'},   {154, 0, 'U'},   {225, 0, 's'},   {1, 0, '@'},      // é, Ü, ß, ☺
        {16, 0, '>'},    {24, 0, '^'},    {127, 0, '^'},   {176, 0, '.'},    // ►, ↑, ⌂, ░
    };
    GlyphTable glyphs;
    for (const Case& c : cases) {
        const std::uint32_t glyph = glyphs.Glyph(CodeUnitOfByte(c.byte));
        const std::uint32_t ascii = static_cast<unsigned char>(c.ascii);
        const std::uint32_t lined = c.lineDrawing != 0 ? kLineDrawingBit | static_cast<unsigned char>(c.lineDrawing) : ascii;
        EXPECT_EQ(Character(glyph, kAsciiLines), lined) << "byte " << int{c.byte};
        EXPECT_EQ(Character(glyph, kAscii), ascii) << "byte " << int{c.byte};
    }
    // Latin-1 shows its own, Latin-9 all but the eight it changed.
    EXPECT_EQ(Character(0xE9, kLatin1Lines), 0xE9u);
    EXPECT_EQ(Character(0xBD, kLatin1Lines), 0xBDu);
    EXPECT_EQ(Character(0xBD, kLatin9), static_cast<std::uint32_t>('%'));
    EXPECT_EQ(Character(0xB0, kLatin9), 0xB0u);
    EXPECT_EQ(Character(0xFFFD, kLatin1Lines), static_cast<std::uint32_t>('?'));
    EXPECT_EQ(Character(0x2026, kAscii), static_cast<std::uint32_t>('.'));
}

TEST(CellEncodingTest, AFullBlockIsABlankInItsColour) {
    struct Case {
        WORD attributes;
        WORD shown;
    };
    const Case cases[] = {
        {0x1E, 0xEE},                               // yellow on blue: yellow
        {0x1E | COMMON_LVB_REVERSE_VIDEO, 0x11},    // reversed: blue
        {0x70 | COMMON_LVB_UNDERSCORE, 0x00},       // black, no line under it
    };
    for (const CellEncoding& encoding : {kAscii, kAsciiLines, kLatin1Lines}) {
        for (const Case& c : cases) {
            WORD attributes = c.attributes;
            EXPECT_EQ(TerminalCharacter(0x2588, attributes, encoding), static_cast<std::uint32_t>(' '));
            EXPECT_EQ(attributes, c.shown);
        }
    }
    WORD attributes = 0x1E;
    EXPECT_EQ(TerminalCharacter(0x2588, attributes, CellEncoding{}), 0x2588u);
    EXPECT_EQ(attributes, 0x1E);
}

TEST(CellEncodingTest, G0ChangesOnlyWhenACharacterNeedsTheOtherSet) {
    struct Step {
        std::uint32_t character;
        const char* bytes;  // the designation written before it
    };
    // From an unknown set; the bytes below 0x5F show the same in both, but
    // for + , - . 0, which some terminals draw as arrows and a block (the
    // light shade's stand-in is the dot).
    const Step steps[] = {
        {'A', "\x1b(B"}, {kLineDrawingBit | 'q', "\x1b(0"}, {' ', ""}, {'Z', ""}, {'/', ""}, {'1', ""},
        {kLineDrawingBit | 'x', ""}, {'a', "\x1b(B"}, {'_', ""}, {0xE9, ""},
        {kLineDrawingBit | 'j', "\x1b(0"}, {'~', "\x1b(B"},
        {kLineDrawingBit | 'q', "\x1b(0"}, {'.', "\x1b(B"}, {kLineDrawingBit | 'q', "\x1b(0"}, {'+', "\x1b(B"},
        {kLineDrawingBit | 'q', "\x1b(0"}, {',', "\x1b(B"}, {kLineDrawingBit | 'q', "\x1b(0"}, {'-', "\x1b(B"},
        {kLineDrawingBit | 'q', "\x1b(0"}, {'0', "\x1b(B"},
    };
    G0Set current = G0Set::Unknown;
    for (const Step& step : steps) {
        std::string out;
        AppendG0Set(current, G0SetOf(step.character, kLatin1Lines), out);
        EXPECT_EQ(out, step.bytes) << "character " << step.character;
    }
    // Without the line-drawing set nothing is designated.
    EXPECT_EQ(G0SetOf('a', kAscii), G0Set::Either);
}

// A box's report written to the terminal: no control byte survives in any
// set, the line breaks stay, and under an 8-bit set every byte is one the
// set shows (no C1 control, no line-drawing switch).
TEST(CellEncodingTest, VisibleTextLeavesNoControlByteInAnySet) {
    const std::string text = "a\x1b[?1049h\r\n\tb\x7f\x01\xc2\x9b\x9b\xe2\x94\x80\xc3\xa9";
    const struct {
        CellEncoding encoding;
        const char* visible;
    } cases[] = {
        {CellEncoding{}, "a\u2190[?1049h\n\tb\u2302\u263a\ufffd\ufffd\u2500\u00e9"},
        {kLatin1Lines, "a<[?1049h\n\tb^@?" "?-\xe9"},
        {kAsciiLines, "a<[?1049h\n\tb^@?" "?-e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText(text, c.encoding), c.visible) << static_cast<int>(c.encoding.set);
    }
}

}  // namespace
