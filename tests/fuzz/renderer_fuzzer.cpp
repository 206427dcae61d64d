// Draws arbitrary pictures (any code unit, any attribute) on terminals of
// arbitrary sizes through the renderer, frame after frame, and checks its
// bytes: valid UTF-8 (for an 8-bit terminal: ASCII, or Latin-1's printable
// upper half, and G0 left as ASCII), no control byte outside the sequences
// it means, a synchronized update ended, a frame outside one never seen
// half drawn (each of its bytes leaves the last picture or this one),
// nothing sent for an unchanged frame, nothing erased where the terminal
// would not erase in the grid's colours, and, played into a real terminal
// emulator (libvterm) decoding as the renderer encodes, a screen that shows
// exactly the picture with the hidden cursor on its resting row. Every
// input is played under each encoding (Latin-1 bytes only).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/render/glyph_table.h"
#include "platform/terminal/render/renderer.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/emulated_screen.h"
#include "tests/platform/terminal/render/vt100_line_drawing.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
// Larger terminals are rendered for but not emulated.
constexpr int kEmulatedLimit = 128;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "renderer check failed: %s\n", what);
        std::abort();
    }
}

// Every byte below 0x20, 0x7f and every C1 control must belong to a control
// sequence (CSI ... final, or a choice of G0 for 8-bit terminals with line
// drawing) or be a carriage return, line feed or backspace (cursor moves).
void CheckBytes(const std::string& out, const CellEncoding& encoding) {
    const bool utf8 = encoding.set == CellEncoding::Set::Utf8;
    bool lineDrawing = false;
    std::size_t i = 0;
    while (i < out.size()) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b && encoding.lineDrawing && i + 1 < out.size() && out[i + 1] == '(') {
            Check(i + 2 < out.size() && (out[i + 2] == '0' || out[i + 2] == 'B'), "G0 is ASCII or line drawing");
            lineDrawing = out[i + 2] == '0';
            i += 3;
        } else if (c == 0x1b) {
            Check(i + 1 < out.size() && out[i + 1] == '[', "ESC starts a CSI");
            i += 2;
            while (i < out.size() && out[i] >= 0x30 && out[i] <= 0x3f) ++i;
            while (i < out.size() && out[i] >= 0x20 && out[i] <= 0x2f) ++i;
            Check(i < out.size() && out[i] >= 0x40 && out[i] <= 0x7e, "a CSI has its final byte");
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            Check(c == '\r' || c == '\n' || c == '\b', "no stray control byte");
            ++i;
        } else if (c < 0x80) {
            ++i;
        } else if (!utf8) {
            Check(encoding.set != CellEncoding::Set::Ascii && c >= 0xa0, "8 bits only for Latin-1's upper half");
            ++i;
        } else {
            int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
            Check(length >= 2 && c < 0xf5 && c != 0xc0 && c != 0xc1, "a UTF-8 lead byte");
            Check(i + length <= out.size(), "a whole UTF-8 sequence");
            std::uint32_t point = c & (0x7f >> length);
            for (int k = 1; k < length; ++k) {
                const unsigned char next = static_cast<unsigned char>(out[i + k]);
                Check((next & 0xc0) == 0x80, "UTF-8 continuation bytes");
                point = (point << 6) | (next & 0x3f);
            }
            static const std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            Check(point >= kSmallest[length], "no overlong UTF-8");
            Check(point <= 0x10ffff && (point < 0xd800 || point > 0xdfff), "a Unicode scalar value");
            Check(point > 0x9f, "no C1 control");
            i += length;
        }
    }
    Check(!lineDrawing, "a frame leaves G0 as ASCII");
}

// Whether `out` holds a CSI sequence ending in `final`.
bool HasCsi(const std::string& out, char final) {
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t end = i + 2;
        while (end < out.size() && static_cast<unsigned char>(out[end]) >= 0x30 && static_cast<unsigned char>(out[end]) <= 0x3f) {
            ++end;
        }
        if (end < out.size() && out[end] == final) {
            return true;
        }
    }
    return false;
}

bool Blank(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 || cell.chars[0] == ' ';
}

// The terminal as the program sets it up (no autowrap; UTF-8 or 8 bits), or
// none for a size too large to emulate.
struct Emulator {
    void Make(int newColumns, int newRows, bool utf8) {
        screen.reset();
        columns = newColumns;
        rows = newRows;
        if (columns <= 0 || rows <= 0 || columns > kEmulatedLimit || rows > kEmulatedLimit) {
            return;
        }
        screen.reset(new EmulatedScreen(columns, rows, utf8));
        Write("\x1b[?7l");
    }

    void Write(const std::string& bytes) {
        if (screen != nullptr) {
            screen->Feed(bytes);
        }
    }

    std::unique_ptr<EmulatedScreen> screen;
    int columns = 0;
    int rows = 0;
};

// Whether the emulator shows `cells`; else `failed` says what differs.
bool Shows(const Emulator& emulator, const std::vector<CHAR_INFO>& cells, const GlyphTable& glyphs,
           const CellEncoding& encoding, const char*& failed) {
    const auto expect = [&failed](bool ok, const char* what) {
        if (!ok && failed == nullptr) {
            failed = what;
        }
        return ok;
    };
    if (emulator.screen == nullptr) {
        return true;
    }
    const bool small = emulator.columns < kWidth || emulator.rows < kHeight;
    const int visibleColumns = std::min(kWidth, emulator.columns);
    const int visibleRows = small && emulator.rows <= kHeight ? emulator.rows - 1 : std::min(kHeight, emulator.rows);
    for (int row = 0; row < emulator.rows; ++row) {
        for (int column = 0; column < emulator.columns; ++column) {
            const VTermScreenCell shown = emulator.screen->Cell(column, row);
            if (row >= visibleRows || column >= visibleColumns) {
                if (!small && !expect(Blank(shown), "nothing is drawn outside the grid")) {
                    return false;
                }
                continue;
            }
            const CHAR_INFO& cell = cells[row * kWidth + column];
            static const bool trace = std::getenv("RENDERER_FUZZ_TRACE") != nullptr;
            if (trace) {
                std::fprintf(stderr, "%dx%d at %d,%d: unit %04x attr %04x shown %x fg %d/%d bg %d/%d\n",
                             emulator.columns, emulator.rows, column, row, cell.Char.UnicodeChar,
                             cell.Attributes, shown.chars[0], shown.fg.type, shown.fg.indexed.idx,
                             shown.bg.type, shown.bg.indexed.idx);
            }
            // What the terminal is sent for the glyph, and so shows.
            WORD attributes = cell.Attributes;
            const std::uint32_t glyph = LibvtermShows(
                TerminalCharacter(glyphs.Glyph(cell.Char.UnicodeChar), attributes, encoding),
                encoding.set == CellEncoding::Set::Utf8);
            const int foreground = attributes & 0x0f;
            const int background = (attributes >> 4) & 0x0f;
            const bool same =
                expect(glyph == ' ' ? Blank(shown) : shown.chars[0] == glyph, "the cell shows its glyph") &&
                expect(shown.width == 1, "every cell is one column wide") &&
                // A blank's foreground shows only reversed or underlined.
                expect(VTERM_COLOR_IS_INDEXED(&shown.fg) &&
                           (glyph == ' ' && (attributes & (COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE)) == 0
                                ? true
                                : shown.fg.indexed.idx == TerminalColour(foreground)),
                       "the cell's foreground") &&
                expect(VTERM_COLOR_IS_INDEXED(&shown.bg) && shown.bg.indexed.idx == TerminalColour(background),
                       "the cell's background") &&
                expect(shown.attrs.reverse == ((attributes & COMMON_LVB_REVERSE_VIDEO) != 0), "reverse video") &&
                expect((shown.attrs.underline != 0) == ((attributes & COMMON_LVB_UNDERSCORE) != 0), "underline");
            if (!same) {
                return false;
            }
        }
    }
    return true;
}

void CheckScreen(const Emulator& emulator, const std::vector<CHAR_INFO>& cells, const GlyphTable& glyphs,
                 const CellEncoding& encoding) {
    const char* failed = nullptr;
    if (!Shows(emulator, cells, glyphs, encoding, failed)) {
        Check(false, failed);
    }
}

WCHAR CodeUnit(FuzzInput& in) {
    static const WCHAR kUnits[] = {0, 7, 9, 10, 13, 27, 32, 'A', 127, 0x80, 0x85, 0x9b, 0xa0, 0xad, 0x2500,
                                   0x2588, 0x0301, 0x0601, 0x1734, 0x200b, 0x4e00, 0xd800, 0xdfff, 0xfeff, 0xfffd, 0xffff};
    const std::uint8_t pick = in.Byte();
    return pick < 200 ? kUnits[pick % (sizeof kUnits / sizeof kUnits[0])] : in.Word();
}

void Play(const std::uint8_t* data, std::size_t size, const CellEncoding& encoding) {
    static const GlyphTable glyphs;
    const bool utf8 = encoding.set == CellEncoding::Set::Utf8;
    FuzzInput in(data, size);
    Renderer renderer;
    renderer.SetEncoding(encoding);
    Emulator emulator;
    emulator.Make(kWidth, kHeight, utf8);
    bool erasesInBackground = true;
    int restingRow = -1;
    std::vector<CHAR_INFO> cells(kWidth * kHeight);
    for (CHAR_INFO& cell : cells) {
        cell.Char.UnicodeChar = ' ';
        cell.Attributes = 7;
    }
    std::vector<CHAR_INFO> previous = cells;  // the picture the last frame drew
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Byte();
        if (op < 24) {
            // The terminal is resized: to anything, but mostly near the grid.
            int columns = in.Byte(), rows = in.Byte();
            if (op < 16) {
                columns = kWidth - 2 + columns % 5;
                rows = kHeight - 2 + rows % 5;
            } else if (op == 23) {
                columns = in.Word();
                rows = in.Word();
            }
            renderer.Resize(columns, rows);
            if (columns != emulator.columns || rows != emulator.rows) {
                // A shrink pulls the resting row up for good, as xterm
                // does the normal screen's cursor.
                if (rows > 0 && restingRow >= rows) {
                    restingRow = rows - 1;
                }
                emulator.Make(columns, rows, utf8);
            }
        } else if (op < 32) {
            // The terminal's contents were lost: something else wrote there.
            renderer.Invalidate();
            emulator.Write("\x1b[H\x1b[41;93;7;4mgarbage\x1b[12;40Hmore\x1b[0m");
        } else if (op == 32) {
            // Under GNU screen, erasing leaves its own background.
            erasesInBackground = !erasesInBackground;
            renderer.SetErasesInBackground(erasesInBackground);
        } else if (op == 33) {
            restingRow = static_cast<int>(in.Byte() % 48) - 8;
            restingRow = restingRow < 0 ? -1 : restingRow;
            renderer.SetRestingRow(restingRow);
        } else {
            if (op < 38) {
                // A blank of one colour from a cell on (the whole picture
                // from the first), as a cleared screen or its lower part.
                const WORD attributes = in.Byte();
                const std::size_t from = op < 36 ? 0 : in.Word() % cells.size();
                for (std::size_t i = from; i < cells.size(); ++i) {
                    cells[i].Char.UnicodeChar = ' ';
                    cells[i].Attributes = attributes;
                }
            }
            const int changes = 1 + op % 40;
            for (int k = 0; k < changes; ++k) {
                CHAR_INFO& cell = cells[in.Word() % cells.size()];
                cell.Char.UnicodeChar = CodeUnit(in);
                cell.Attributes = in.Word();
            }
            if (op >= 250) {
                for (CHAR_INFO& cell : cells) {  // a whole new picture
                    cell.Char.UnicodeChar = CodeUnit(in);
                    cell.Attributes = static_cast<WORD>(in.Byte());
                }
            }
        }
        std::string out;
        renderer.Render(cells.data(), kWidth, kHeight, out);
        if (std::getenv("RENDERER_FUZZ_OPS") != nullptr) {
            std::string shown;
            for (char c : out) {
                shown += (c == 0x1b) ? std::string("^[") : std::string(1, c);
            }
            std::fprintf(stderr, "op %d on %dx%d: %s\n", op, emulator.columns, emulator.rows, shown.c_str());
        }
        CheckBytes(out, encoding);
        if (!erasesInBackground) {
            // Only a repaint's clear, in the terminal's own colours.
            const std::size_t repaint = out.find("\x1b[0m\x1b[H\x1b[2J");
            std::string rest = repaint == std::string::npos ? out : out.substr(repaint + 11);
            Check(!HasCsi(rest, 'J') && !HasCsi(rest, 'K') && !HasCsi(rest, 'X'), "nothing erased without bce");
        }
        const bool update = out.rfind("\x1b[?2026h", 0) == 0;
        Check(!update || (out.size() >= 16 && out.compare(out.size() - 8, 8, "\x1b[?2026l") == 0),
              "a synchronized update is ended");
        if (!update && encoding.set != CellEncoding::Set::Latin1) {
            // Outside an update every byte may be shown as it comes: each
            // must leave the last picture or this one, never half of both.
            for (std::size_t i = 0; i < out.size(); ++i) {
                emulator.Write(out.substr(i, 1));
                const char* failed = nullptr;
                Check(Shows(emulator, previous, glyphs, encoding, failed) ||
                          Shows(emulator, cells, glyphs, encoding, failed),
                      "a frame outside a synchronized update is never seen half drawn");
            }
        } else {
            emulator.Write(out);
        }
        previous = cells;
        // libvterm has no Latin-1 for the upper half (0xFF it drops, which
        // shifts the row): in Latin-1 only the bytes are checked.
        if (encoding.set != CellEncoding::Set::Latin1) {
            CheckScreen(emulator, cells, glyphs, encoding);
        }
        if (emulator.screen != nullptr && restingRow >= 0 && !out.empty()) {
            Check(emulator.screen->CursorRow() == std::min(restingRow, emulator.rows - 1),
                  "the cursor rests on its row");
        }
        std::string again;
        renderer.Render(cells.data(), kWidth, kHeight, again);
        Check(again.empty(), "an unchanged frame sends nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CellEncoding encodings[] = {
        CellEncoding{},
        CellEncoding{CellEncoding::Set::Ascii, true},
        CellEncoding{CellEncoding::Set::Ascii, false},
        CellEncoding{CellEncoding::Set::Latin1, true},
    };
    for (const CellEncoding& encoding : encodings) {
        Play(data, size, encoding);
    }
    return 0;
}
