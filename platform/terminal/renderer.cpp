// A frame carries only what differs from what the terminal shows: only the
// cells that differ are written, each reached by the cheapest cursor move
// or by writing the unchanged cells before it again, runs of blanks erased,
// rows that moved up or down scrolled, with colour changes only where
// needed, the whole frame inside one synchronized update. Where the grid is
// the whole terminal, the display may be erased first, or its lower part,
// when that makes the frame shorter.
#include "platform/terminal/renderer.h"

#include <algorithm>

#include "platform/grid_size.h"
#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/scroll_finder.h"
#include "platform/terminal/utf8.h"

namespace {

// The attribute bits that change how a cell looks: both colours, reverse
// video and underline; the other high bits mean nothing in a terminal.
constexpr WORD kShownAttributeBits = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
// A blank in the terminal's own colours, as erasing leaves it: no picture
// cell has these bits, so every such cell is drawn over.
constexpr WORD kDefaultColours = 0xFFFF;
constexpr WORD kNoticeAttributes = 0x07 | COMMON_LVB_REVERSE_VIDEO;
// The terminal must be at least as big as the grid.
constexpr int kNeededColumns = kGridColumns;
constexpr int kNeededRows = kGridRows;

const char kBeginUpdate[] = "\x1b[?2026h";
const char kEndUpdate[] = "\x1b[?2026l";

constexpr WORD kLookBits = COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
constexpr int kColours = 256;

}  // namespace

Renderer::Renderer()
    : columns(kNeededColumns),
      rows(kNeededRows),
      repaint(true),
      erasesInBackground(true),
      restingRow(-1),
      gridIsScreen(false),
      blankTail(0),
      blankCounts(kColours, 0),
      shownWidth(0),
      shownHeight(0),
      visibleColumns(0),
      visibleRows(0),
      screen{{}, -1, -1, Pen{Pen::State::Unknown, 0}, G0Set::Unknown},
      shownHashesKnown(false) {}

void Renderer::Resize(int newColumns, int newRows) {
    if (newColumns != columns || newRows != rows) {
        columns = std::max(newColumns, 0);
        rows = std::max(newRows, 0);
        repaint = true;
        if (rows > 0 && restingRow >= rows) {
            restingRow = rows - 1;
        }
    }
}

void Renderer::Invalidate() {
    repaint = true;
}

void Renderer::SetEncoding(const CellEncoding& newEncoding) {
    encoding = newEncoding;
    repaint = true;
}

// Every cell of every frame comes here: inline, and under UTF-8 (or for
// ASCII) no call beyond the glyph's.
inline Renderer::Shown Renderer::Show(const CHAR_INFO& cell) const {
    WORD attributes = static_cast<WORD>(cell.Attributes & kShownAttributeBits);
    const std::uint32_t glyph = glyphs.Glyph(cell.Char.UnicodeChar);
    if (encoding.set == CellEncoding::Set::Utf8 || glyph < 0x80) {
        return Shown{glyph, attributes};
    }
    return Shown{TerminalCharacter(glyph, attributes, encoding), attributes};
}

void Renderer::EndInAscii(Screen& target, std::string& out) const {
    if (target.g0 == G0Set::LineDrawing) {
        AppendG0Set(target.g0, G0Set::Ascii, out);
    }
}

void Renderer::Render(const CHAR_INFO* cells, int width, int height, std::string& out) {
    if (repaint || width != shownWidth || height != shownHeight) {
        Repaint(cells, width, height, out);
        return;
    }
    // The display is erased only where it is the grid and erasing leaves
    // the grid's colours.
    const bool clearable = gridIsScreen && erasesInBackground;
    if (clearable) {
        std::fill(blankCounts.begin(), blankCounts.end(), 0);
    }
    int changedRows = 0;
    int changedCells = 0;
    for (int row = 0; row < visibleRows; ++row) {
        int changes = 0;
        int filled = 0;
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * width + column;
            wanted[index] = Show(cells[index]);
            changes += wanted[index] != screen.cells[index] ? 1 : 0;
            filled += wanted[index].codePoint != ' ' ? 1 : 0;
            if (clearable && wanted[index].codePoint == ' ' && (wanted[index].attributes & kLookBits) == 0) {
                ++blankCounts[wanted[index].attributes & 0xFF];
            }
        }
        rowChanges[static_cast<std::size_t>(row)] = changes;
        rowFilled[static_cast<std::size_t>(row)] = filled;
        changedRows += changes > 0 ? 1 : 0;
        changedCells += changes;
    }
    if (changedRows == 0) {
        // A new resting row is taken even when nothing else changes.
        if (restingRow >= 0 && rows > 0 && screen.cursorRow != std::min(restingRow, rows - 1)) {
            out += kBeginUpdate;
            Rest(out);
            out += kEndUpdate;
        }
        return;
    }
    out += kBeginUpdate;
    const std::size_t body = out.size();
    blankTail = static_cast<int>(wanted.size());
    if (clearable) {
        const Shown last = wanted.back();
        if (last.codePoint == ' ' && (last.attributes & kLookBits) == 0) {
            while (blankTail > 0 && wanted[static_cast<std::size_t>(blankTail) - 1] == last) {
                --blankTail;
            }
        }
    }
    const Screen::Start start{screen.cursorColumn, screen.cursorRow, screen.pen, screen.g0};
    // Scrolling needs the whole grid on screen and at least two rows moved.
    const bool scrollable = columns >= shownWidth && rows >= shownHeight && shownHeight > 1;
    if (scrollable && changedRows >= 2) {
        TryScroll(body, out);
    } else {
        shownHashesKnown = false;
        DrawChanges(screen, &rowChanges, out);
    }
    if (clearable) {
        TryClear(start, changedCells, body, out);
    }
    EndInAscii(screen, out);
    Rest(out);
    out += kEndUpdate;
}

void Renderer::TryClear(const Screen::Start& start, int changedCells, std::size_t body, std::string& out) {
    const int most = static_cast<int>(std::max_element(blankCounts.begin(), blankCounts.end()) - blankCounts.begin());
    // After the clear every other cell is written, a byte each at least:
    // no gain unless they are fewer than the cells that changed.
    const int others = visibleColumns * visibleRows - blankCounts[static_cast<std::size_t>(most)];
    const std::size_t drawn = out.size() - body;
    if (others >= changedCells || static_cast<std::size_t>(others) + 4 >= drawn) {
        return;
    }
    const Shown blank{' ', static_cast<WORD>(most)};
    trial.cells.assign(screen.cells.size(), blank);
    trial.cursorColumn = start.cursorColumn;
    trial.cursorRow = start.cursorRow;
    trial.g0 = start.g0;
    trialOut.clear();
    // ED leaves the cursor where it is.
    AppendAttributeCodes(start.pen, blank.attributes, trialOut);
    trial.pen = Pen::Of(blank.attributes);
    trialOut += "\x1b[2J";
    DrawChanges(trial, nullptr, trialOut, drawn);
    if (trialOut.size() < drawn) {
        out.resize(body);
        out += trialOut;
        std::swap(screen, trial);
    }
}

void Renderer::Rest(std::string& out) {
    if (restingRow < 0 || rows <= 0) {
        return;
    }
    const int row = std::min(restingRow, rows - 1);
    if (screen.cursorRow == row) {
        return;
    }
    if (screen.cursorRow < 0) {
        AppendCursorMove(PlanCursorMove(-1, -1, 0, row), out);
        screen.cursorColumn = 0;
        screen.cursorRow = row;
        return;
    }
    // Straight up or down: the column, even when not known, stays.
    const int column = std::max(screen.cursorColumn, 0);
    const CursorMove move = PlanCursorMove(column, screen.cursorRow, column, row);
    AppendCursorMove(move, out);
    if (move.absolute) {
        screen.cursorColumn = column;
    }
    screen.cursorRow = row;
}

void Renderer::TryScroll(std::size_t body, std::string& out) {
    // Each cell mixed with its column on its own, so that the cells of a
    // row are hashed side by side rather than one after another.
    auto hash = [this](const std::vector<Shown>& cells, int row) {
        std::uint64_t value = 0;
        const Shown* cell = cells.data() + static_cast<std::size_t>(row) * shownWidth;
        for (int column = 0; column < shownWidth; ++column) {
            std::uint64_t x = (std::uint64_t{cell[column].codePoint} << 16 | cell[column].attributes) +
                              static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ull;
            x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
            value += x ^ (x >> 32);
        }
        return value;
    };
    for (int row = 0; row < shownHeight; ++row) {
        wantedHashes[static_cast<std::size_t>(row)] = hash(wanted, row);
        if (!shownHashesKnown) {
            shownHashes[static_cast<std::size_t>(row)] = hash(screen.cells, row);
        }
    }
    const RowScroll scroll = FindRowScroll(wantedHashes, shownHashes, rowChanges, rowFilled);
    // Whichever way it is drawn, the screen ends as the picture.
    std::swap(wantedHashes, shownHashes);
    shownHashesKnown = true;
    if (scroll.shift == 0) {
        DrawChanges(screen, &rowChanges, out);
        return;
    }
    trial.cells = screen.cells;
    trial.cursorColumn = screen.cursorColumn;
    trial.cursorRow = screen.cursorRow;
    trial.pen = screen.pen;
    trial.g0 = screen.g0;
    trialOut.clear();
    Scroll(trial, scroll.top, scroll.bottom, scroll.shift, trialOut);
    DrawChanges(trial, nullptr, trialOut);
    // Drawn without the scroll only as far as it could still be shorter; a
    // screen left half drawn is dropped.
    DrawChanges(screen, &rowChanges, out, body + trialOut.size());
    if (trialOut.size() < out.size() - body) {
        out.resize(body);
        out += trialOut;
        std::swap(screen, trial);
    }
}

void Renderer::Scroll(Screen& target, int top, int bottom, int shift, std::string& out) const {
    // What scrolls in is erased in the current colours: in the terminal's
    // own, the columns right of the grid stay as they were.
    if (target.pen.state != Pen::State::Default) {
        out += "\x1b[m";
        target.pen = Pen{Pen::State::Default, 0};
    }
    // The whole screen scrolls when the band is the grid and only blank
    // rows below it can come in (or none are below it); otherwise a scroll
    // region, which homes the cursor when set and when reset.
    const bool whole = top == 0 && bottom == shownHeight - 1 && (shift > 0 || rows == shownHeight);
    if (!whole) {
        out += "\x1b[";
        if (top != 0) {
            AppendNumber(top + 1, out);
        }
        out.push_back(';');
        AppendNumber(bottom + 1, out);
        out.push_back('r');
    }
    const int distance = shift > 0 ? shift : -shift;
    AppendCountedCode(distance, shift > 0 ? 'S' : 'T', out);
    if (!whole) {
        out += "\x1b[r";
        target.cursorColumn = 0;
        target.cursorRow = 0;
    }
    const std::size_t width = static_cast<std::size_t>(shownWidth);
    Shown* band = target.cells.data() + static_cast<std::size_t>(top) * width;
    const std::size_t kept = static_cast<std::size_t>(bottom - top + 1 - distance) * width;
    const std::size_t cleared = static_cast<std::size_t>(distance) * width;
    if (shift > 0) {
        std::copy(band + cleared, band + cleared + kept, band);
        std::fill(band + kept, band + kept + cleared, Shown{' ', kDefaultColours});
    } else {
        std::copy_backward(band, band + kept, band + kept + cleared);
        std::fill(band, band + cleared, Shown{' ', kDefaultColours});
    }
}

void Renderer::DrawChanges(Screen& target, const std::vector<int>* changes, std::string& out,
                           std::size_t limit) const {
    for (int row = 0; row < visibleRows && out.size() <= limit; ++row) {
        if (changes != nullptr && (*changes)[static_cast<std::size_t>(row)] == 0) {
            continue;
        }
        const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
        for (int column = 0; column < visibleColumns; ++column) {
            if (target.cells[rowStart + column] != wanted[rowStart + column]) {
                // Straight on from the cell just written needs no move.
                if (target.cursorRow != row || target.cursorColumn != column) {
                    Reach(target, column, row, out);
                }
                const int erased = wanted[rowStart + column].codePoint == ' ' ? Erase(target, column, row, out) : -1;
                if (erased >= 0) {
                    column = erased;
                } else {
                    Write(target, wanted[rowStart + column], column, row, out);
                }
            }
        }
    }
}

int Renderer::NextChange(const Screen& target, int index) const {
    for (int i = index + 1; i < visibleRows * shownWidth; ++i) {
        if (i % shownWidth < visibleColumns && target.cells[static_cast<std::size_t>(i)] != wanted[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return -1;
}

int Renderer::Erase(Screen& target, int column, int row, std::string& out) const {
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    const Shown blank = wanted[rowStart + column];
    // Erased cells take the background colour (and, for a blank, the
    // foreground does not show) but neither reverse video nor underline.
    // That holds only where the terminal erases in the current background
    // (bce); elsewhere (GNU screen by default) these cells would show its
    // own background, so there nothing is erased.
    if (!erasesInBackground || blank.codePoint != ' ' || (blank.attributes & kLookBits) != 0) {
        return -1;
    }
    if (static_cast<int>(rowStart) + column >= blankTail && EraseBelow(target, column, row, out)) {
        return visibleColumns - 1;
    }
    int last = column;    // the run of such blanks
    int changed = column; // its last cell that differs
    while (last + 1 < visibleColumns && wanted[rowStart + last + 1] == blank) {
        ++last;
        if (target.cells[rowStart + last] != blank) {
            changed = last;
        }
    }
    const int count = changed - column + 1;
    if (count < 3) {
        return -1;
    }
    // To the end of the line when the grid ends where the terminal does.
    const bool toEdge = last + 1 == visibleColumns && visibleColumns == columns;
    const int end = toEdge ? last : changed;
    const int eraseBytes = toEdge ? 3 : CountedCodeBytes(count);
    const Pen pen = Pen::Of(blank.attributes);
    int erasing = eraseBytes;
    int writing = count;
    const int next = NextChange(target, static_cast<int>(rowStart) + end);
    if (next >= 0) {
        const int nextColumn = next % shownWidth;
        const int nextRow = next / shownWidth;
        erasing += PlanApproach(column, row, pen, nextColumn, nextRow).bytes;
        const int after = changed + 1 < columns ? changed + 1 : -1;
        writing += PlanApproach(after, row, pen, nextColumn, nextRow).bytes;
    }
    if (erasing >= writing) {
        return -1;
    }
    AppendAttributeCodes(target.pen, blank.attributes, out);
    target.pen = pen;
    if (toEdge) {
        out += "\x1b[K";
    } else {
        AppendCountedCode(count, 'X', out);
    }
    std::fill(target.cells.begin() + static_cast<std::ptrdiff_t>(rowStart + column),
              target.cells.begin() + static_cast<std::ptrdiff_t>(rowStart + end + 1), blank);
    return end;
}

bool Renderer::EraseBelow(Screen& target, int column, int row, std::string& out) const {
    const int start = row * shownWidth + column;
    const int end = static_cast<int>(wanted.size());
    // Row by row, what differs costs at least a byte in each row and a
    // byte to reach the next: no fewer than ED's three once it spans two
    // rows (within one, erasing to the end of the line is as short).
    int changedRows = 0;
    int lastRow = -1;
    for (int i = start; i < end && changedRows < 2; ++i) {
        if (target.cells[static_cast<std::size_t>(i)] != wanted[static_cast<std::size_t>(i)]) {
            if (i / shownWidth != lastRow) {
                lastRow = i / shownWidth;
                ++changedRows;
            }
        }
    }
    if (changedRows < 2) {
        return false;
    }
    const Shown blank = wanted[static_cast<std::size_t>(start)];
    AppendAttributeCodes(target.pen, blank.attributes, out);
    target.pen = Pen::Of(blank.attributes);
    out += "\x1b[J";
    std::fill(target.cells.begin() + start, target.cells.end(), blank);
    return true;
}

Renderer::Approach Renderer::PlanApproach(int fromColumn, int fromRow, const Pen& pen, int column, int row) const {
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    char codes[24];
    Approach best{PlanCursorMove(fromColumn, fromRow, column, row), column, 0};
    best.bytes = best.move.bytes + AttributeCodes(pen, wanted[rowStart + column].attributes, codes);
    // Or from an earlier cell of the row, writing the cells up to this one
    // again: they already show what they should (this is the first change
    // after the cursor), so only their bytes and colour changes count.
    const bool sameRow = fromRow == row && fromColumn >= 0;
    const int lowest = sameRow ? fromColumn : 0;
    int chain = 0;
    for (int start = column - 1; start >= lowest; --start) {
        const Shown& cell = wanted[rowStart + start];
        chain += CharacterBytes(cell.codePoint, encoding) +
                 AttributeCodes(Pen::Of(cell.attributes), wanted[rowStart + start + 1].attributes, codes);
        if (chain >= best.bytes) {
            break;
        }
        const CursorMove move = PlanCursorMove(fromColumn, fromRow, start, row);
        const int total = move.bytes + AttributeCodes(pen, cell.attributes, codes) + chain;
        if (total < best.bytes) {
            best = Approach{move, start, total};
        }
    }
    return best;
}

void Renderer::Reach(Screen& target, int column, int row, std::string& out) const {
    const Approach approach = PlanApproach(target.cursorColumn, target.cursorRow, target.pen, column, row);
    AppendCursorMove(approach.move, out);
    target.cursorColumn = approach.start;
    target.cursorRow = row;
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    for (int start = approach.start; start < column; ++start) {
        Write(target, wanted[rowStart + start], start, row, out);
    }
}

void Renderer::Write(Screen& target, const Shown& cell, int column, int row, std::string& out) const {
    if (target.pen.state != Pen::State::Set || target.pen.attributes != cell.attributes) {
        AppendAttributeCodes(target.pen, cell.attributes, out);
        target.pen = Pen::Of(cell.attributes);
    }
    if (encoding.set == CellEncoding::Set::Utf8) {
        AppendUtf8(cell.codePoint, out);
    } else {
        if (encoding.lineDrawing) {
            AppendG0Set(target.g0, G0SetOf(cell.codePoint, encoding), out);
        }
        AppendCharacter(cell.codePoint, encoding, out);
    }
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
    gridIsScreen = columns == shownWidth && rows == shownHeight;
    visibleColumns = std::min(shownWidth, columns);
    visibleRows = small && rows <= shownHeight ? rows - 1 : std::min(shownHeight, rows);
    visibleRows = std::max(visibleRows, 0);
    screen.cells.assign(static_cast<std::size_t>(shownWidth) * shownHeight, Shown{' ', kDefaultColours});
    wanted.assign(screen.cells.size(), Shown{' ', 0});
    trial.cells.assign(screen.cells.size(), Shown{' ', kDefaultColours});
    trialOut.reserve(4096);
    shownHashesKnown = false;
    wantedHashes.assign(static_cast<std::size_t>(shownHeight), 0);
    shownHashes.assign(static_cast<std::size_t>(shownHeight), 0);
    rowChanges.assign(static_cast<std::size_t>(shownHeight), 0);
    rowFilled.assign(static_cast<std::size_t>(shownHeight), 0);
    // Clearing with the default colours leaves the terminal's own
    // background outside the grid, as a larger console window shows it.
    out += kBeginUpdate;
    out += "\x1b[0m\x1b[H\x1b[2J";
    screen.pen = Pen{Pen::State::Unknown, 0};
    screen.g0 = G0Set::Unknown;
    screen.cursorColumn = 0;
    screen.cursorRow = 0;
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * shownWidth + column;
            Put(screen, Show(cells[index]), column, row, out);
        }
    }
    if (small && rows > 0) {
        DrawNotice(shownHeight, out);
    }
    EndInAscii(screen, out);
    Rest(out);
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
