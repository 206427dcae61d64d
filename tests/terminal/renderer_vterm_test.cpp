// The renderer's bytes read by a real terminal emulator (libvterm): after
// every frame of long random sequences, with resizes, the emulator's
// screen must be the picture, cell by cell, colours included.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

extern "C" {
#include <vterm.h>
}

#include "platform/terminal/glyph_table.h"
#include "platform/terminal/renderer.h"
#include "script/code_page_437.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;

// The console's colour index as the terminal's colour number.
int TerminalIndex(int console) {
    return ((console & 4) != 0 ? 1 : 0) | (console & 2) | ((console & 1) != 0 ? 4 : 0) | (console & 8);
}

class Emulator {
public:
    Emulator(int columns, int rows) : vt(vterm_new(rows, columns)) {
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        // The session turns autowrap off as it enters the screen.
        Feed("\x1b[?7l");
    }
    ~Emulator() { vterm_free(vt); }
    void Feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    void Resize(int columns, int rows) { vterm_set_size(vt, rows, columns); }
    VTermScreenCell Cell(int column, int row) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
        return cell;
    }

private:
    VTerm* vt;
    VTermScreen* screen;
};

// Where the picture and the emulator first differ, or "" when they agree.
std::string Compare(const Emulator& emulator, const std::vector<CHAR_INFO>& picture, int columns, int rows,
                    const GlyphTable& glyphs) {
    const bool small = columns < kWidth || rows < kHeight;
    const int visibleRows = small && rows <= kHeight ? rows - 1 : std::min(rows, kHeight);
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < std::min(columns, kWidth); ++column) {
            const CHAR_INFO& want = picture[row * kWidth + column];
            const VTermScreenCell got = emulator.Cell(column, row);
            const std::uint32_t glyph = glyphs.Glyph(want.Char.UnicodeChar);
            const int fg = want.Attributes & 0x0F;
            const int bg = (want.Attributes >> 4) & 0x0F;
            const bool reverse = (want.Attributes & COMMON_LVB_REVERSE_VIDEO) != 0;
            const bool underline = (want.Attributes & COMMON_LVB_UNDERSCORE) != 0;
            const bool same = got.chars[0] == glyph && got.chars[1] == 0 && got.width == 1 &&
                              VTERM_COLOR_IS_INDEXED(&got.fg) && got.fg.indexed.idx == TerminalIndex(fg) &&
                              VTERM_COLOR_IS_INDEXED(&got.bg) && got.bg.indexed.idx == TerminalIndex(bg) &&
                              got.attrs.reverse == (reverse ? 1u : 0u) &&
                              got.attrs.underline == (underline ? 1u : 0u);
            if (!same) {
                char text[160];
                std::snprintf(text, sizeof text, "cell %d,%d: want U+%04X attr %04X, got U+%04X fg %d bg %d rev %u ul %u",
                              column, row, glyph, want.Attributes, got.chars[0], got.fg.indexed.idx,
                              got.bg.indexed.idx, got.attrs.reverse, got.attrs.underline);
                return text;
            }
        }
    }
    const int noticeRow = !small || rows == 0 ? -1 : rows > kHeight ? kHeight : rows - 1;
    if (noticeRow >= 0 && emulator.Cell(0, noticeRow).chars[0] != 'E') {
        return "no notice in row " + std::to_string(noticeRow);
    }
    // Beyond the grid the terminal stays blank.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const bool inGrid = row < visibleRows && column < kWidth;
            const std::uint32_t c = emulator.Cell(column, row).chars[0];
            if (!inGrid && row != noticeRow && c != 0 && c != ' ') {
                return "outside the grid at " + std::to_string(column) + "," + std::to_string(row);
            }
        }
    }
    return "";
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

TEST(RendererVtermTest, RandomFramesWithResizesEndAsThePicture) {
    const int sizes[][2] = {{80, 25}, {100, 30}, {60, 20}, {80, 24}, {79, 25}, {81, 26}, {120, 40}, {30, 5}};
    GlyphTable glyphs;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        int columns = 80;
        int rows = 25;
        Emulator emulator(columns, rows);
        Renderer renderer;
        renderer.Resize(columns, rows);
        std::vector<CHAR_INFO> picture(kWidth * kHeight, CHAR_INFO{{L' '}, 0x07});
        std::string out;
        for (int frame = 0; frame < 400; ++frame) {
            if (random() % 50 == 0) {
                const int* size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
                columns = size[0];
                rows = size[1];
                emulator.Resize(columns, rows);
                renderer.Resize(columns, rows);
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
            out.clear();
            renderer.Render(picture.data(), kWidth, kHeight, out);
            emulator.Feed(out);
            const std::string difference = Compare(emulator, picture, columns, rows, glyphs);
            ASSERT_EQ(difference, "") << "seed " << seed << ", frame " << frame << ", terminal " << columns
                                      << " x " << rows;
        }
    }
}

}  // namespace
