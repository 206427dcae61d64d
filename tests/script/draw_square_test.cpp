// DrawSquare and Clear: what lands in the back buffer, the integer rounding
// of their arguments, and the calls that must write nothing at all.
#include <iconv.h>

#include <string>

#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"

namespace {

bool SameCell(const Cell& a, const Cell& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

using DrawSquare = ScriptEnvironment;

// The grid is 80 by 25 and stored row by row, so the cell of (x, y) is (y - 1) * 80 + (x - 1):
// column 5 of row 3 is 2 * 80 + 4 = 164. A code of 0 stands for empty text, whose first byte is
// the terminating zero.
struct PaintCase {
    const char* call;
    int index;  // the one cell that changes
    int code;
    int attribute;
};

TEST_F(DrawSquare, PaintsOneCellOfTheBackBuffer) {
    const PaintCase cases[] = {
        {"DrawSquare(1, 1, 'A', 15, 1)", 0, 'A', 31},
        {"DrawSquare(80, 25, '#', 0, 15)", 1999, '#', 240},
        {"DrawSquare(80, 1, 'r', 7, 0)", 79, 'r', 7},
        {"DrawSquare(1, 2, 'd', 7, 0)", 80, 'd', 7},
        {"DrawSquare(1, 1, '', 7, 0)", 0, 0, 7},
        {"DrawSquare(5, 3, 'hello', 7, 0)", 164, 'h', 7},
        // Halfway cases go to the even neighbour, so a truncating or
        // rounding-away conversion paints another cell or none.
        {"DrawSquare(2.5, 1, 'x', 7, 0)", 1, 'x', 7},
        {"DrawSquare(3.5, 1, 'x', 7, 0)", 3, 'x', 7},
        {"DrawSquare(1.6, 1, 'x', 7, 0)", 1, 'x', 7},
        {"DrawSquare(80.5, 1, 'x', 7, 0)", 79, 'x', 7},
        {"DrawSquare(1, 1.5, 'x', 7, 0)", 80, 'x', 7},
        {"DrawSquare(1, 25.4, 'x', 7, 0)", 1920, 'x', 7},
        {"DrawSquare(0.5000001, 1, 'x', 7, 0)", 0, 'x', 7},
        {"DrawSquare(2, 1, 'x', 2.5, 3.5)", 1, 'x', 2 + 16 * 4},
        // Numeric strings are numbers, numbers are text.
        {"DrawSquare('3', 1, 'x', 7, 0)", 2, 'x', 7},
        {"DrawSquare('0x10', '2', 'x', '15', '0')", 95, 'x', 15},
        {"DrawSquare(1, 1, 5, 7, 0)", 0, '5', 7},
        {"DrawSquare(1, 1, 12, 7, 0)", 0, '1', 7},
        {"DrawSquare(1, 1, -3, 7, 0)", 0, '-', 7},
        // The attribute is fg + 16 * bg cut to 16 bits, whatever the values.
        {"DrawSquare(1, 1, 'x', 16, 0)", 0, 'x', 16},
        {"DrawSquare(1, 1, 'x', 0, 16)", 0, 'x', 256},
        {"DrawSquare(1, 1, 'x', 15, 255)", 0, 'x', 4095},
        {"DrawSquare(1, 1, 'x', 5, 4096)", 0, 'x', 5},
        {"DrawSquare(1, 1, 'x', -1, 0)", 0, 'x', 0xFFFF},
        {"DrawSquare(1, 1, 'x', 0x4007, 0)", 0, 'x', 0x4007},
        {"DrawSquare(1, 1, 'x', 0/0, 1)", 0, 'x', 16},
        {"DrawSquare(1, 1, 'x', 7, 0, 'extra', {})", 0, 'x', 7},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.call);
        // Without this, a cell painted by an earlier case could already hold the expected values,
        // and a call that painted nothing would pass.
        Run("Clear()");
        std::vector<Cell> expected = BackCells();
        expected[c.index].Char.UnicodeChar = static_cast<WCHAR>(c.code);
        // The table holds the value after the cut to 16 bits: 5 + 16 * 4096 is 65541, and less
        // 65536 that leaves 5. A foreground of 0/0 becomes the most negative integer, whose low 16
        // bits are zero, so only the background's 16 remains.
        expected[c.index].Attributes = static_cast<WORD>(c.attribute);
        ASSERT_EQ(Run(c.call), "");
        const std::vector<Cell> after = BackCells();
        // All cells are compared, so a second cell written by mistake fails the case too.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(SameCell(after[i], expected[i]))
                << "cell " << i << ": code " << after[i].Char.UnicodeChar << " attribute "
                << after[i].Attributes;
        }
    }
}

// A position off the grid is no error: the call succeeds and writes nothing. Column and row have
// to be checked separately, since a check of the index alone would let some through: (-79, 2)
// gives 80 - 80 = 0, and (161, 0) gives -80 + 160 = 80, both valid cells.
TEST_F(DrawSquare, IgnoresCellsOffTheGrid) {
    const char* const calls[] = {
        "DrawSquare(0, 1, 'x', 7, 0)",
        "DrawSquare(81, 1, 'x', 7, 0)",
        "DrawSquare(1, 0, 'x', 7, 0)",
        "DrawSquare(1, 26, 'x', 7, 0)",
        "DrawSquare(0.5, 1, 'x', 7, 0)",    // rounds to 0
        "DrawSquare(81.5, 1, 'x', 7, 0)",   // rounds to 82
        "DrawSquare(80, 25.5, 'x', 7, 0)",  // rounds to 26
        // Index formula would land inside the cells: still off the grid.
        "DrawSquare(81, 1, 'x', 7, 0)",
        "DrawSquare(-79, 2, 'x', 7, 0)",
        "DrawSquare(161, 0, 'x', 7, 0)",
        // Extreme values become the most negative integer, or overflow a
        // naive index computation.
        "DrawSquare(0/0, 1, 'x', 7, 0)",
        "DrawSquare(1, 0/0, 'x', 7, 0)",
        "DrawSquare(math.huge, 1, 'x', 7, 0)",
        "DrawSquare(1, -math.huge, 'x', 7, 0)",
        "DrawSquare(1e300, 1e300, 'x', 7, 0)",
        "DrawSquare(2^31, 1, 'x', 7, 0)",
        "DrawSquare(2147483647, 2147483647, 'x', 7, 0)",
        "DrawSquare(-2147483648, -2147483648, 'x', 7, 0)",
        "DrawSquare(1, 2^31 / 80 + 1, 'x', 7, 0)",
    };
    // Every cell gets a dot with attribute 7 + 16 * 1 = 23, which differs both from the painted
    // 'x' with attribute 7 and from a cleared cell, so either kind of stray write shows.
    ASSERT_EQ(Run("for y = 1, HEIGHT do for x = 1, WIDTH do DrawSquare(x, y, '.', 7, 1) end end"),
              "");
    const std::vector<Cell> before = BackCells();
    const std::vector<Cell> frontBefore(console->front->cells, console->front->cells + 2000);
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Run(call), "");
        const std::vector<Cell> after = BackCells();
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(SameCell(after[i], before[i])) << "cell " << i;
            ASSERT_TRUE(SameCell(console->front->cells[i], frontBefore[i])) << "front cell " << i;
        }
    }
}

// The code page 437 table, from the system's converter rather than a copy
// of our own.
WCHAR CodePage437(unsigned char byte) {
    iconv_t converter = iconv_open("UTF-16LE", "CP437");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "no CP437 converter";
    // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
    // that returns a value. The function has to leave here itself, or iconv would be given an
    // invalid converter.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    // iconv advances the pointers and lowers the counts it is given, so it gets copies and the
    // arrays stay reachable by name.
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    EXPECT_NE(converted, static_cast<size_t>(-1)) << "byte " << int{byte};
    // The output array has room for four bytes, so a result longer than one UTF-16 unit would be
    // noticed here and not be cut off silently.
    EXPECT_EQ(sizeof out - outLeft, 2u) << "byte " << int{byte};
    // UTF-16LE puts the low byte first: byte 0xDB, the full block, converts to 0x88 0x25, which
    // joins to 0x2588.
    return static_cast<WCHAR>(out[0] | (out[1] << 8));
}

TEST_F(DrawSquare, StoresBytesAbove127AsCodePage437AndLowerBytesUnchanged) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // string.char builds the byte inside Lua, so quotes, backslashes and line ends need no
        // escaping in the chunk. The 'z' behind it shows that one byte is used and the rest
        // ignored.
        ASSERT_EQ(Run("DrawSquare(1, 1, string.char(" + std::to_string(byte) + ") .. 'z', 7, 0)"),
                  "");
        const WCHAR expected = byte < 128 ? static_cast<WCHAR>(byte)
                                          : CodePage437(static_cast<unsigned char>(byte));
        EXPECT_EQ(console->back->cells[0].Char.UnicodeChar, expected);
    }
    // The text is cut at its first byte, a zero byte included.
    ASSERT_EQ(Run("DrawSquare(1, 1, '\\0z', 7, 0)"), "");
    // The cell held the character of byte 255 until this call, so a zero here proves that the zero
    // byte was written and the call not skipped.
    EXPECT_EQ(console->back->cells[0].Char.UnicodeChar, 0);
}

using Clear = ScriptEnvironment;

TEST_F(Clear, MakesEveryBackCellABlackSpaceAndLeavesTheFrontAlone) {
    const char* const calls[] = {"Clear()", "Clear(1, 2, 3)", "Clear(nil, 'x', {})"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // The front gets a letter that Clear does not write, so a Clear that reached the wrong
        // buffer would show.
        for (int i = 0; i < 2000; ++i) {
            console->front->cells[i].Char.UnicodeChar = L'F';
            console->front->cells[i].Attributes = 0x1F;
        }
        // The back buffer is painted anew for each call. Otherwise the second and third calls
        // would find it already clear and pass without doing anything.
        ASSERT_EQ(Run("for y = 1, HEIGHT do for x = 1, WIDTH do "
                      "DrawSquare(x, y, 'Q', 14, 4) end end"),
                  "");
        ASSERT_EQ(Run(call), "");
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(console->back->cells[i].Char.UnicodeChar, L' ') << "cell " << i;
            ASSERT_EQ(console->back->cells[i].Attributes, 0) << "cell " << i;
            ASSERT_EQ(console->front->cells[i].Char.UnicodeChar, L'F') << "front cell " << i;
        }
    }
}

TEST_F(Clear, ThenPresentShowsAnAllBlackScreen) {
    ASSERT_EQ(Run("DrawSquare(40, 12, '@', 15, 4) Clear()"), "");
    console->Present();
    const std::vector<scripted::BufferWrite>& writes = scripted::Recorded().writes;
    // One Present gives one write that covers the whole grid, so the '@' painted before Clear
    // cannot have reached the screen in a write of its own.
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].cells.size(), 2000u);
    for (const Cell& cell : writes[0].cells) {
        ASSERT_EQ(cell.Char.UnicodeChar, L' ');
        ASSERT_EQ(cell.Attributes, 0);
    }
}

}  // namespace
