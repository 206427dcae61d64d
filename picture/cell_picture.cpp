/*
 * Paints console cells into a buffer of one byte per pixel, each a palette index and not a colour.
 * DrawCells takes a cell's two colours from its attributes, its glyph through GlyphIndex, and sets
 * each pixel to one colour or the other by the glyph's bits. The index is built on the first call
 * and shared by later ones.
 */
#include "picture/cell_picture.h"

#include <array>

#include "picture/cp437_font.h"

namespace {

// The font's glyph of every code unit a cell can hold: below 128 the
// byte's own (bytes 1 to 31 and 127 as their pictures), above it the code
// page 437 character's, and a question mark for any other.
class GlyphIndex {
public:
    GlyphIndex() {
        index.fill(static_cast<std::uint8_t>('?'));
        for (int byte = 0; byte < 256; ++byte) {
            index[kFontGlyphs[byte].character] = static_cast<std::uint8_t>(byte);
        }
        // Runs last so that codes below 128 point to their own byte, whatever the font's table put
        // there before.
        for (int byte = 0; byte < 128; ++byte) {
            index[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(byte);
        }
    }
    std::uint8_t Of(WCHAR unit) const { return index[unit]; }

private:
    // A slot for each 16-bit value, so Of needs no range check.
    std::array<std::uint8_t, 0x10000> index;
};

}  // namespace

int CellPixelWidth() {
    return kGlyphWidth;
}

int CellPixelHeight() {
    return kGlyphHeight;
}

void DrawCells(const CHAR_INFO* cells, int width, int height, std::vector<std::uint8_t>& pixels) {
    static const GlyphIndex glyphs;
    const int rowPixels = width * kGlyphWidth;
    // Old pixels need no clearing, for the loops set every one; a caller can pass the same buffer
    // again.
    pixels.resize(static_cast<std::size_t>(rowPixels) * static_cast<std::size_t>(height * kGlyphHeight));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const CHAR_INFO& cell = cells[row * width + column];
            const WORD attributes = cell.Attributes;
            // The low four bits are the foreground, the next four the background: 0x1E is 14 on 1.
            std::uint8_t foreground = attributes & 0x0F;
            std::uint8_t background = (attributes >> 4) & 0x0F;
            // Swapped before drawing, so an underline takes the swapped foreground too.
            if ((attributes & COMMON_LVB_REVERSE_VIDEO) != 0) {
                const std::uint8_t swap = foreground;
                foreground = background;
                background = swap;
            }
            const FontGlyph& glyph = kFontGlyphs[glyphs.Of(static_cast<WCHAR>(cell.Char.UnicodeChar))];
            for (int y = 0; y < kGlyphHeight; ++y) {
                std::uint8_t bits = glyph.rows[y];
                // The underline replaces the glyph's last row across the full width, so those of
                // neighbouring cells join.
                if (y == kGlyphHeight - 1 && (attributes & COMMON_LVB_UNDERSCORE) != 0) {
                    bits = 0xFF;
                }
                std::uint8_t* out = &pixels[static_cast<std::size_t>(row * kGlyphHeight + y) * rowPixels +
                                            static_cast<std::size_t>(column * kGlyphWidth)];
                for (int x = 0; x < kGlyphWidth; ++x) {
                    // The highest bit is the leftmost pixel.
                    out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
                }
            }
        }
    }
}
