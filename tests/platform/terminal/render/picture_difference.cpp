/*
 * Compares an emulated screen with a picture and describes the first mismatch as text. Each
 * picture cell is first converted to what the given encoding would display, then held against the
 * emulator's cell. The grid is checked first, then the notice, then everything outside the grid,
 * so an earlier mismatch hides later ones.
 */
#include "tests/platform/terminal/render/picture_difference.h"

#include <algorithm>
#include <cstdio>

#include "tests/platform/terminal/render/vt100_line_drawing.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;

}  // namespace

std::string PictureDifference(const EmulatedScreen& emulator, const std::vector<CHAR_INFO>& picture, int columns,
                              int rows, const GlyphTable& glyphs, const CellEncoding& encoding) {
    const bool small = columns < kWidth || rows < kHeight;
    // A small terminal of at most 25 rows gives up its last row to the notice: 40 x 10 compares 9
    // grid rows, 40 x 30 all 25.
    const int visibleRows = small && rows <= kHeight ? rows - 1 : std::min(rows, kHeight);
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < std::min(columns, kWidth); ++column) {
            // The picture's stride stays 80 even when the terminal is narrower.
            const CHAR_INFO& want = picture[row * kWidth + column];
            const VTermScreenCell got = emulator.Cell(column, row);
            // What the terminal is sent for the glyph, and so shows.
            WORD attributes = want.Attributes;
            const std::uint32_t glyph = LibvtermShows(
                TerminalCharacter(glyphs.Glyph(want.Char.UnicodeChar), attributes, encoding),
                encoding.set == CellEncoding::Set::Utf8);
            // Read only after TerminalCharacter, which may rewrite attributes: in ASCII a full
            // block in 0x1E becomes a space in 0xEE, so both colours are 14.
            const int fg = attributes & 0x0F;
            const int bg = (attributes >> 4) & 0x0F;
            const bool reverse = (attributes & COMMON_LVB_REVERSE_VIDEO) != 0;
            const bool underline = (attributes & COMMON_LVB_UNDERSCORE) != 0;
            // An erased cell holds no character and shows a blank.
            const bool blank = glyph == ' ' && got.chars[0] == 0;
            // A blank's foreground shows only reversed or underlined.
            const bool foregroundShows = glyph != ' ' || reverse || underline;
            // A default or RGB colour fails here even if it looks the same, and idx is read only
            // once the colour is known to be indexed.
            const bool same = (got.chars[0] == glyph || blank) && got.chars[1] == 0 && got.width == 1 &&
                              VTERM_COLOR_IS_INDEXED(&got.fg) &&
                              (!foregroundShows || got.fg.indexed.idx == TerminalColour(fg)) &&
                              VTERM_COLOR_IS_INDEXED(&got.bg) && got.bg.indexed.idx == TerminalColour(bg) &&
                              got.attrs.reverse == (reverse ? 1u : 0u) &&
                              got.attrs.underline == (underline ? 1u : 0u);
            if (!same) {
                char text[160];
                // The attributes printed are the picture's own, before any rewriting, while the
                // wanted character is the converted one.
                std::snprintf(text, sizeof text, "cell %d,%d: want U+%04X attr %04X, got U+%04X fg %d bg %d rev %u ul %u",
                              column, row, glyph, want.Attributes, got.chars[0], got.fg.indexed.idx,
                              got.bg.indexed.idx, got.attrs.reverse, got.attrs.underline);
                return text;
            }
        }
    }
    // The notice follows the last compared row: row 9 for 40 x 10, row 25 for 40 x 30. -1 means
    // none is expected.
    const int noticeRow = !small || rows == 0 ? -1 : rows > kHeight ? kHeight : rows - 1;
    if (noticeRow >= 0 && emulator.Cell(0, noticeRow).chars[0] != 'E') {
        return "no notice in row " + std::to_string(noticeRow);
    }
    // Beyond the grid the terminal stays blank, in its own colours.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const bool inGrid = row < visibleRows && column < kWidth;
            const VTermScreenCell cell = emulator.Cell(column, row);
            const std::uint32_t c = cell.chars[0];
            // The notice row is exempt across its whole width.
            if (!inGrid && row != noticeRow && ((c != 0 && c != ' ') || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))) {
                return "outside the grid at " + std::to_string(column) + "," + std::to_string(row);
            }
        }
    }
    return "";
}
