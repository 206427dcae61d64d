// Turns a picture of console cells into the bytes that make a terminal show
// it. It keeps in memory what the terminal shows, and holds to one
// invariant: once a frame's bytes are written, what the terminal shows is
// the picture, whatever it showed before (on a terminal smaller than the
// picture: the part that fits, its last row a notice that says so). A frame
// says only what differs; Invalidate and Resize are for when what the
// terminal shows is no longer known. Pure: bytes are appended to a caller's
// buffer, nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/render/attribute_codes.h"
#include "platform/terminal/render/cell_encoding.h"
#include "platform/terminal/render/cursor_moves.h"
#include "platform/terminal/render/glyph_table.h"

// What a frame's bytes chose to do, besides writing cells: the whole
// screen painted anew, a band of rows scrolled (by `scrollShift` rows, 0
// for none), the screen cleared to one blank, runs of blanks erased on a
// line, the screen erased from a cell to its end.
struct FrameChoice {
    bool repaint = false;
    int scrollShift = 0;
    bool clear = false;
    int erases = 0;
    int erasesBelow = 0;
};

class Renderer {
public:
    Renderer();

    // The terminal's size in cells; a change repaints everything next frame.
    void Resize(int columns, int rows);
    // The terminal's contents are unknown (after a resume, a message box, a
    // terminal reset): the next frame repaints everything.
    void Invalidate();

    // Appends to `out` what turns the terminal's screen into `cells`
    // (`width` x `height`, row by row, drawn at the top left). Appends
    // nothing when the screen already shows them.
    void Render(const CHAR_INFO* cells, int width, int height, std::string& out);

    // Whether the terminal erases in the current background colour (bce).
    // Without it, erased cells would show the terminal's own background,
    // so blank runs are written out instead.
    void SetErasesInBackground(bool erases) { erasesInBackground = erases; }

    // How glyphs are written: UTF-8 unless the terminal's locale has
    // another character set. A change repaints everything next frame.
    void SetEncoding(const CellEncoding& newEncoding);
    const CellEncoding& Encoding() const { return encoding; }

    // The row the hidden cursor is left on after each frame, -1 for
    // wherever the frame ended. xterm, shrunk while the alternate screen
    // is shown, scrolls both screens by as much as keeps this cursor in
    // view, so resting on the row the normal screen's cursor was on moves
    // the normal screen exactly as a shrink would without us. A shrink
    // below it pulls it up to the last row, as it does the other cursor.
    void SetRestingRow(int row) { restingRow = row; }

    // What the latest Render chose (nothing, when it appended nothing).
    const FrameChoice& LastChoice() const { return choice; }

    int Columns() const { return columns; }
    int Rows() const { return rows; }

private:
    // A cell as the terminal shows it, in one word so that rows compare
    // several cells at a time: the character written (see
    // TerminalCharacter) in the low half, the attribute bits that change
    // its look in the high half, or all ones there for the terminal's own
    // colours, which no picture cell has.
    using CellWord = std::uint32_t;
    static std::uint32_t CodeOf(CellWord cell) { return cell & 0xFFFF; }
    static WORD AttributesOf(CellWord cell) { return static_cast<WORD>(cell >> 16); }
    static CellWord MakeCellWord(std::uint32_t code, WORD attributes) {
        return code | static_cast<std::uint32_t>(attributes) << 16;
    }
    // Reverse video and underline, which erasing does not leave.
    static constexpr WORD kLookBits = COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
    // A blank in the terminal's own colours, as erasing leaves it: every
    // picture cell differs from it, so it is drawn over.
    static constexpr CellWord kDefaultBlank = 0xFFFF0000u | ' ';
    // Whether a cell is a blank that erasing can leave. Its foreground
    // does not show, so it is kept as 0 (see Show and TakeRow) and written
    // in whatever foreground the pen has.
    static bool Erasable(CellWord cell) { return (cell & (std::uint32_t{kLookBits} << 16 | 0xFFFF)) == ' '; }
    // The attributes that `cell` is written in after `pen`: for a blank,
    // the pen's foreground, or when it has none the console's usual grey.
    static WORD LookAfter(const Pen& pen, CellWord cell) {
        if (!Erasable(cell)) {
            return AttributesOf(cell);
        }
        const WORD foreground = pen.state == Pen::State::Set ? pen.attributes & 0x0F : 0x07;
        return static_cast<WORD>(foreground | AttributesOf(cell));
    }
    // What the terminal shows of the grid, where its cursor is (-1 when not
    // known), its current colours and, for line drawing, the set in G0.
    struct Screen {
        std::vector<CellWord> cells;
        int cursorColumn;
        int cursorRow;
        Pen pen;
        G0Set g0;
        // The frame's steps that change what the screen shows: cells
        // written that showed something else, erases, a clear, a scroll.
        int steps;
        // Of those, the erases of a run and those to the screen's end.
        int erases;
        int erasesBelow;
        // Where the cursor and the colours were before a frame.
        struct Start {
            int cursorColumn;
            int cursorRow;
            Pen pen;
            G0Set g0;
        };
    };

    CellWord Show(const CHAR_INFO& cell) const;
    // Turns `count` cells of the picture into what the terminal is to show
    // at `wanted` (a blank without its foreground); returns how many differ
    // from `shown`, and in `filled` how many are not blank.
    int TakeRow(const CHAR_INFO* cells, CellWord* wanted, const CellWord* shown, int count, int& filled) const;
    // Frames leave G0 as ASCII: for what is written between them, and for
    // the shell after the program.
    void EndInAscii(Screen& screen, std::string& out) const;

    void Repaint(const CHAR_INFO* cells, int width, int height, std::string& out);
    // Writes every visible cell of `screen` that differs from `wanted`;
    // `changes`, when given, counts them for each row. Stops at the end of
    // a row once `out` is longer than `limit`.
    void DrawChanges(Screen& screen, const std::vector<int>* changes, std::string& out,
                     std::size_t limit = static_cast<std::size_t>(-1)) const;
    // The bytes that move from the cursor to the changed cell (column, row)
    // and set its colours: a cursor move, or a move to `start` and the
    // cells from there written again, whichever is fewer.
    struct Approach {
        CursorMove move;
        int start;
        int bytes;
    };
    Approach PlanApproach(int fromColumn, int fromRow, const Pen& pen, int column, int row) const;
    void Reach(Screen& screen, int column, int row, std::string& out) const;
    // Erases the run of blanks of one colour that starts at the changed
    // cell (column, row) when that is fewer bytes than writing it; returns
    // the last cell it took care of, or -1.
    int Erase(Screen& screen, int column, int row, std::string& out) const;
    // Erases from the changed cell (column, row) to the end of the screen
    // when the picture is one blank from there on and that is no more
    // bytes than erasing and writing what differs row by row.
    bool EraseBelow(Screen& screen, int column, int row, std::string& out) const;
    // The first changed cell after `index`, or -1.
    int NextChange(const Screen& screen, int index) const;
    // Tries clearing the whole screen to its most common blank first and
    // drawing what differs from that; keeps it when the frame gets shorter.
    void TryClear(const Screen::Start& start, int changedCells, std::size_t body, std::string& out);
    // Moves the cursor to the resting row.
    void Rest(std::string& out);
    // Tries scrolling a band of rows first; keeps it when the frame gets
    // shorter.
    void TryScroll(std::size_t body, std::string& out);
    void Scroll(Screen& screen, int top, int bottom, int shift, std::string& out) const;
    // False when no band of rows could be scrolled for fewer bytes: no
    // changed row of the picture is another row of the screen, and the
    // rows a scroll would bring in blank could not save its cost.
    bool ScrollCouldPay();
    // The rows that change no longer have the hash known for the screen.
    void ForgetChangedHashes();
    std::uint64_t RowHash(const std::vector<CellWord>& cells, int row) const;
    void Write(Screen& screen, CellWord cell, int column, int row, std::string& out) const;
    // The attributes Write puts a cell in after `pen`: where the colours
    // change anyway, a blank takes the foreground of a cell that is not
    // blank and is written right after it (`nextChanges`), which then
    // needs none.
    static WORD WrittenLook(const Pen& pen, CellWord cell, CellWord next, bool nextChanges);
    // Writes, from the cursor at the changed cell (column, row), the cells
    // up to the next one that is unchanged or blank, under UTF-8; returns
    // the column after them.
    int WriteRun(Screen& screen, int column, int row, std::string& out) const;
    void Put(Screen& screen, CellWord cell, int column, int row, std::string& out) const;
    // The one-line request for a larger terminal, below the grid or on
    // the last row.
    void DrawNotice(int height, std::string& out);

    int columns;
    int rows;
    bool repaint;
    FrameChoice choice;
    bool erasesInBackground;
    int restingRow;
    // Whether the grid is the whole terminal, so that erasing the display
    // or its lower part touches only the grid.
    bool gridIsScreen;
    // The first cell of the run of one erasable blank that ends the
    // picture (the grid's size when the picture ends otherwise).
    int blankTail;
    // Of each colour, the erasable blanks in the picture.
    std::vector<int> blankCounts;
    // The grid last drawn, and of it the part the terminal shows.
    int shownWidth;
    int shownHeight;
    int visibleColumns;
    int visibleRows;
    Screen screen;
    // The picture being drawn, as the terminal is to show it.
    std::vector<CellWord> wanted;
    // For trying a scroll: the screen it would leave and its bytes, and of
    // each row a hash of the picture and of the screen, the cells that
    // differ and those that are not blank; the first cell of each row of
    // the screen.
    Screen trial;
    std::string trialOut;
    std::vector<std::uint64_t> wantedHashes;
    std::vector<std::uint64_t> shownHashes;
    // Of each row, whether its hash in shownHashes is the screen's.
    std::vector<unsigned char> shownHashKnown;
    std::vector<int> rowChanges;
    std::vector<int> rowFilled;
    std::vector<CellWord> rowStarts;
    GlyphTable glyphs;
    // Of each code unit, its UTF-8 bytes and their number (see Utf8Forms).
    const std::uint32_t* utf8Forms;
    CellEncoding encoding;
};
