// The renderer's bytes read by a real terminal emulator (libvterm): after
// every frame of long random sequences, with resizes, the emulator's
// screen must be the picture, cell by cell, colours included, in a UTF-8
// terminal and in 8-bit ones with and without the line-drawing set.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/render/glyph_table.h"
#include "platform/terminal/render/renderer.h"
#include "script/code_page_437.h"
#include "tests/support/emulated_screen.h"
#include "tests/platform/terminal/render/picture_difference.h"
#include "tests/platform/terminal/render/vt100_line_drawing.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;

// The session turns autowrap off as it enters the screen.
constexpr char kAutowrapOff[] = "\x1b[?7l";

// Whether `bytes` hold a CSI sequence ending in `final` (parameters only).
bool HasCode(const std::string& bytes, char final) {
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        std::size_t end = i + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        if (end < bytes.size() && bytes[end] == final) {
            return true;
        }
    }
    return false;
}

// The text bytes that `bytes` write while G0 holds the line-drawing set
// and that the Linux console and kitty show otherwise than ASCII there:
// + , - . 0 (as arrows and a block). libvterm shows them as ASCII, so the
// picture alone cannot tell. `lines` is G0's set before, and after.
std::string AsciiDrawnAsLines(const std::string& bytes, bool& lines) {
    std::string found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '(') {
            lines = bytes[i + 2] == '0';
            i += 2;
        } else if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            for (i += 2; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e); ++i) {
            }
        } else if (lines && bytes[i] >= '+' && bytes[i] <= '0' && bytes[i] != '/') {
            found += bytes[i];
        }
    }
    return found;
}

WCHAR RandomUnit(std::mt19937& random) {
    switch (random() % 6) {
    case 0: return static_cast<WCHAR>(' ' + random() % 95);               // ASCII
    case 1: return static_cast<WCHAR>(random() % 32);                     // control codes
    case 2: return CodeUnitOfByte(static_cast<unsigned char>(128 + random() % 128));
    case 3: return random() % 2 == 0 ? 127 : 0;
    case 4: return static_cast<WCHAR>(0x0391 + random() % 25);            // Greek capitals
    default: return static_cast<WCHAR>(0x80 + random() % 32);             // C1: replaced
    }
}

// Rows of a band move up or down, as a log or a map scrolls; the rows
// that come in are new text, blanks of one colour, or left as they were.
void ScrollBand(std::vector<CHAR_INFO>& picture, std::mt19937& random) {
    const bool whole = random() % 2 == 0;
    const int top = whole ? 0 : static_cast<int>(random() % (kHeight - 1));
    const int bottom = whole ? kHeight - 1 : top + 1 + static_cast<int>(random() % (kHeight - 1 - top));
    const int distance = 1 + static_cast<int>(random() % (random() % 3 == 0 ? bottom - top : 2));
    const int shift = std::min(distance, bottom - top);
    const bool up = random() % 2 == 0;
    std::vector<CHAR_INFO> before(picture);
    for (int row = top; row <= bottom; ++row) {
        const int from = up ? row + shift : row - shift;
        if (from < top || from > bottom) {
            continue;
        }
        std::copy(before.begin() + from * kWidth, before.begin() + (from + 1) * kWidth, picture.begin() + row * kWidth);
    }
    const int incoming = up ? bottom - shift + 1 : top;
    const int kind = static_cast<int>(random() % 3);
    const WORD attributes = static_cast<WORD>(random() % 256);
    for (int row = incoming; row < incoming + shift; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            CHAR_INFO& cell = picture[row * kWidth + column];
            if (kind == 0) {
                cell = CHAR_INFO{{column < 30 ? RandomUnit(random) : static_cast<WCHAR>(' ')}, attributes};
            } else if (kind == 1) {
                cell = CHAR_INFO{{L' '}, attributes};
            }
        }
    }
}

// The frame less a repaint's first step, which clears in the terminal's
// own colours.
std::string AfterRepaintsClear(const std::string& out) {
    const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
    const std::size_t repaint = out.find(clear);
    return repaint == std::string::npos ? out : out.substr(repaint + clear.size());
}

// Random frames with resizes, played into an emulator that decodes as the
// renderer encodes.
void PlayRandomFrames(const CellEncoding& encoding) {
    const bool utf8 = encoding.set == CellEncoding::Set::Utf8;
    const int sizes[][2] = {{80, 25}, {100, 30}, {60, 20}, {80, 24}, {79, 25}, {81, 26}, {120, 40}, {30, 5}};
    GlyphTable glyphs;
    // The sequences must reach every way of changing the screen.
    int scrolledUp = 0;
    int scrolledDown = 0;
    int scrollRegions = 0;
    int erased = 0;
    int lineDrawn = 0;
    int cleared = 0;
    int erasedBelow = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        int columns = 80;
        int rows = 25;
        EmulatedScreen emulator(columns, rows, utf8);
        emulator.Feed(kAutowrapOff);
        Renderer renderer;
        renderer.SetEncoding(encoding);
        renderer.Resize(columns, rows);
        // The last seed plays a terminal without background colour erase:
        // nothing may be erased but by a repaint in the terminal's colours.
        const bool erases = seed != 8;
        renderer.SetErasesInBackground(erases);
        int restingRow = -1;
        std::vector<CHAR_INFO> picture(kWidth * kHeight, CHAR_INFO{{L' '}, 0x07});
        std::string out;
        for (int frame = 0; frame < 400; ++frame) {
            if (random() % 50 == 0) {
                const int* size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
                columns = size[0];
                rows = size[1];
                emulator.Resize(columns, rows);
                renderer.Resize(columns, rows);
                restingRow = restingRow >= rows ? rows - 1 : restingRow;
            }
            if (random() % 40 == 0) {
                restingRow = static_cast<int>(random() % 45) - 5;
                restingRow = restingRow < 0 ? -1 : restingRow;
                renderer.SetRestingRow(restingRow);
            }
            if (random() % 12 == 0) {
                // A screen cleared to one colour, or its lower part from a
                // cell on, and now and then a few lines of text on it.
                const int from = random() % 2 == 0 ? 0 : static_cast<int>(random() % picture.size());
                const WORD attributes = static_cast<WORD>(random() % 3 == 0 ? random() : random() % 256);
                for (std::size_t i = static_cast<std::size_t>(from); i < picture.size(); ++i) {
                    picture[i] = CHAR_INFO{{L' '}, attributes};
                }
                for (int line = static_cast<int>(random() % 4); line > 0; --line) {
                    const int row = static_cast<int>(random() % kHeight);
                    for (int column = 30; column < 50; ++column) {
                        picture[row * kWidth + column] = CHAR_INFO{{static_cast<WCHAR>('a' + column % 26)}, 0x0E};
                    }
                }
            }
            // Mostly a few cells change; now and then the whole picture.
            const int changes = random() % 20 == 0 ? kWidth * kHeight : static_cast<int>(random() % 40);
            for (int i = 0; i < changes; ++i) {
                CHAR_INFO& cell = changes == kWidth * kHeight ? picture[i] : picture[random() % picture.size()];
                cell.Char.UnicodeChar = RandomUnit(random);
                // Colours change in runs, as a game's do; any high bits.
                cell.Attributes = random() % 4 == 0 ? static_cast<WORD>(random()) : cell.Attributes;
            }
            if (random() % 8 == 0) {
                // Every other cell of a row, in place: short gaps between changes.
                const int row = static_cast<int>(random() % kHeight);
                for (int column = static_cast<int>(random() % 2); column < kWidth; column += 2 + random() % 3) {
                    picture[row * kWidth + column].Char.UnicodeChar = RandomUnit(random);
                }
            }
            if (random() % 5 == 0) {
                ScrollBand(picture, random);
            }
            if (random() % 6 == 0) {
                // A run of blanks of one colour, as a cleared line or box leaves.
                const int row = static_cast<int>(random() % kHeight);
                const int first = static_cast<int>(random() % kWidth);
                const int last = std::min(kWidth - 1, first + static_cast<int>(random() % 40));
                const WORD attributes = static_cast<WORD>(random() % 3 == 0 ? random() : random() % 256);
                for (int column = first; column <= last; ++column) {
                    picture[row * kWidth + column] = CHAR_INFO{{static_cast<WCHAR>(random() % 2 == 0 ? ' ' : 0)}, attributes};
                }
            }
            out.clear();
            renderer.Render(picture.data(), kWidth, kHeight, out);
            emulator.Feed(out);
            scrolledUp += HasCode(out, 'S') ? 1 : 0;
            scrolledDown += HasCode(out, 'T') ? 1 : 0;
            scrollRegions += HasCode(out, 'r') ? 1 : 0;
            erased += HasCode(out, 'X') || HasCode(out, 'K') ? 1 : 0;
            const std::string drawn = AfterRepaintsClear(out);
            cleared += drawn.find("\x1b[2J") != std::string::npos ? 1 : 0;
            erasedBelow += drawn.find("\x1b[J") != std::string::npos ? 1 : 0;
            if (!erases) {
                ASSERT_FALSE(HasCode(drawn, 'X') || HasCode(drawn, 'K') || HasCode(drawn, 'J'))
                    << "frame " << frame << " erases without bce";
            }
            const std::string difference = PictureDifference(emulator, picture, columns, rows, glyphs, encoding);
            ASSERT_EQ(difference, "") << "seed " << seed << ", frame " << frame << ", terminal " << columns
                                      << " x " << rows << (utf8 ? "" : encoding.lineDrawing ? ", ASCII and lines" : ", ASCII");
            if (restingRow >= 0 && !out.empty()) {
                ASSERT_EQ(emulator.CursorRow(), std::min(restingRow, rows - 1)) << "seed " << seed << ", frame " << frame;
            }
            if (!utf8) {
                // 7-bit bytes only, and G0 left as ASCII for what comes next.
                ASSERT_EQ(std::count_if(out.begin(), out.end(), [](char c) { return (c & 0x80) != 0; }), 0);
                const std::size_t lines = out.rfind("\x1b(0");
                const std::size_t ascii = out.rfind("\x1b(B");
                ASSERT_TRUE(lines == std::string::npos || (ascii != std::string::npos && ascii > lines));
                lineDrawn += lines != std::string::npos ? 1 : 0;
                bool g0Lines = false;
                ASSERT_EQ(AsciiDrawnAsLines(out, g0Lines), "") << "seed " << seed << ", frame " << frame;
            }
        }
    }
    EXPECT_GT(scrolledUp, 0);
    EXPECT_GT(scrolledDown, 0);
    EXPECT_GT(scrollRegions, 0);
    EXPECT_GT(erased, 0);
    EXPECT_GT(cleared, 0);
    EXPECT_GT(erasedBelow, 0);
    EXPECT_EQ(lineDrawn > 0, encoding.lineDrawing);
}

TEST(RendererVtermTest, RandomFramesWithResizesEndAsThePicture) {
    PlayRandomFrames(CellEncoding{});
}

TEST(RendererVtermTest, InAnAsciiTerminalRandomFramesEndAsThePicture) {
    PlayRandomFrames(CellEncoding{CellEncoding::Set::Ascii, true});
    PlayRandomFrames(CellEncoding{CellEncoding::Set::Ascii, false});
}

}  // namespace
