#include "platform/terminal/renderer.h"

#include <algorithm>

#include "platform/terminal/cursor_moves.h"

namespace {

// The attribute bits that change how a cell looks: both colours, reverse
// video and underline; the other high bits mean nothing in a terminal.
constexpr WORD kShownAttributeBits = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
// A blank in the terminal's own colours, as erasing leaves it: no picture
// cell has these bits, so every such cell is drawn over.
constexpr WORD kDefaultColours = 0xFFFF;
constexpr WORD kNoticeAttributes = 0x07 | COMMON_LVB_REVERSE_VIDEO;
constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;

const char kBeginUpdate[] = "\x1b[?2026h";
const char kEndUpdate[] = "\x1b[?2026l";

int Utf8Bytes(std::uint32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

}  // namespace

Renderer::Renderer()
    : columns(kNeededColumns),
      rows(kNeededRows),
      repaint(true),
      shownWidth(0),
      shownHeight(0),
      visibleColumns(0),
      visibleRows(0),
      screen{{}, -1, -1, Pen{Pen::State::Unknown, 0}} {}

void Renderer::Resize(int newColumns, int newRows) {
    if (newColumns != columns || newRows != rows) {
        columns = std::max(newColumns, 0);
        rows = std::max(newRows, 0);
        repaint = true;
    }
}

void Renderer::Invalidate() {
    repaint = true;
}

void Renderer::Render(const CHAR_INFO* cells, int width, int height, std::string& out) {
    if (repaint || width != shownWidth || height != shownHeight) {
        Repaint(cells, width, height, out);
        return;
    }
    bool changed = false;
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * width + column;
            wanted[index] = Shown{glyphs.Glyph(cells[index].Char.UnicodeChar),
                                  static_cast<WORD>(cells[index].Attributes & kShownAttributeBits)};
            changed = changed || wanted[index] != screen.cells[index];
        }
    }
    if (!changed) {
        return;
    }
    out += kBeginUpdate;
    DrawChanges(screen, out);
    out += kEndUpdate;
}

void Renderer::DrawChanges(Screen& target, std::string& out) const {
    for (int row = 0; row < visibleRows; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
        for (int column = 0; column < visibleColumns; ++column) {
            if (target.cells[rowStart + column] != wanted[rowStart + column]) {
                Reach(target, column, row, out);
                Write(target, wanted[rowStart + column], column, row, out);
            }
        }
    }
}

void Renderer::Reach(Screen& target, int column, int row, std::string& out) const {
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    char codes[24];
    const CursorMove direct = PlanCursorMove(target.cursorColumn, target.cursorRow, column, row);
    int best = direct.bytes + AttributeCodes(target.pen, wanted[rowStart + column].attributes, codes);
    int bestStart = column;
    CursorMove bestMove = direct;
    // Or from an earlier cell of the row, writing the cells up to this one
    // again: they already show what they should (this is the first change
    // after the cursor), so only their bytes and colour changes count.
    const bool sameRow = target.cursorRow == row && target.cursorColumn >= 0;
    const int lowest = sameRow ? target.cursorColumn : 0;
    int chain = 0;
    for (int start = column - 1; start >= lowest; --start) {
        const Shown& cell = wanted[rowStart + start];
        chain += Utf8Bytes(cell.codePoint) +
                 AttributeCodes(Pen::Of(cell.attributes), wanted[rowStart + start + 1].attributes, codes);
        if (chain >= best) {
            break;
        }
        const CursorMove move = PlanCursorMove(target.cursorColumn, target.cursorRow, start, row);
        const int total = move.bytes + AttributeCodes(target.pen, cell.attributes, codes) + chain;
        if (total < best) {
            best = total;
            bestStart = start;
            bestMove = move;
        }
    }
    AppendCursorMove(bestMove, out);
    target.cursorColumn = bestStart;
    target.cursorRow = row;
    for (int start = bestStart; start < column; ++start) {
        Write(target, wanted[rowStart + start], start, row, out);
    }
}

void Renderer::Write(Screen& target, const Shown& cell, int column, int row, std::string& out) const {
    AppendAttributeCodes(target.pen, cell.attributes, out);
    target.pen = Pen::Of(cell.attributes);
    AppendUtf8(cell.codePoint, out);
    if (row < shownHeight && column < shownWidth) {
        target.cells[static_cast<std::size_t>(row) * shownWidth + column] = cell;
    }
    // Autowrap is off, so the last column keeps the cursor where it is;
    // terminals disagree about that, so it counts as not known.
    target.cursorColumn = column + 1 < columns ? column + 1 : -1;
    target.cursorRow = row;
}

void Renderer::Put(Screen& target, const Shown& cell, int column, int row, std::string& out) const {
    if (column != target.cursorColumn || row != target.cursorRow) {
        AppendCursorMove(PlanCursorMove(target.cursorColumn, target.cursorRow, column, row), out);
    }
    Write(target, cell, column, row, out);
}

void Renderer::Repaint(const CHAR_INFO* cells, int width, int height, std::string& out) {
    repaint = false;
    shownWidth = std::max(width, 0);
    shownHeight = std::max(height, 0);
    const bool small = columns < shownWidth || rows < shownHeight;
    visibleColumns = std::min(shownWidth, columns);
    visibleRows = small && rows <= shownHeight ? rows - 1 : std::min(shownHeight, rows);
    visibleRows = std::max(visibleRows, 0);
    screen.cells.assign(static_cast<std::size_t>(shownWidth) * shownHeight, Shown{' ', kDefaultColours});
    wanted.assign(screen.cells.size(), Shown{' ', 0});
    // Clearing with the default colours leaves the terminal's own
    // background outside the grid, as a larger console window shows it.
    out += kBeginUpdate;
    out += "\x1b[0m\x1b[H\x1b[2J";
    screen.pen = Pen{Pen::State::Unknown, 0};
    screen.cursorColumn = 0;
    screen.cursorRow = 0;
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * shownWidth + column;
            const Shown cell{glyphs.Glyph(cells[index].Char.UnicodeChar),
                             static_cast<WORD>(cells[index].Attributes & kShownAttributeBits)};
            Put(screen, cell, column, row, out);
        }
    }
    if (small && rows > 0) {
        DrawNotice(shownHeight, out);
    }
    out += kEndUpdate;
}

void Renderer::DrawNotice(int height, std::string& out) {
    // Short, so that it fits in the narrowest terminals.
    std::string text = "Enlarge to ";
    AppendNumber(kNeededColumns, text);
    text += " x ";
    AppendNumber(kNeededRows, text);
    text += " (now ";
    AppendNumber(columns, text);
    text += " x ";
    AppendNumber(rows, text);
    text += ")";
    const int row = rows > height ? height : rows - 1;
    const int length = std::min(static_cast<int>(text.size()), columns);
    for (int column = 0; column < length; ++column) {
        Put(screen, Shown{static_cast<unsigned char>(text[column]), kNoticeAttributes}, column, row, out);
    }
}
