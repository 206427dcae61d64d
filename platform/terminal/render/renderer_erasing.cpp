// Erasing instead of writing: a run of blanks of one colour erased (ECH,
// or EL to the terminal's right edge), the rest of the screen erased (ED)
// when the picture is one blank from there on, or the whole display
// erased to the picture's most common blank before what differs from it
// is drawn, each only where it makes the frame shorter. Erased cells take
// the current background and neither reverse video nor underline, and
// only where the terminal erases in the current background (bce); the
// display only where it is the grid.
#include "platform/terminal/render/renderer.h"

#include <algorithm>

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
    const CellWord blank = wanted[rowStart + column];
    // For a blank the foreground does not show. Without bce (GNU screen
    // by default) erased cells would show the terminal's own background,
    // so there nothing is erased.
    if (!erasesInBackground || !Erasable(blank)) {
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
    const Pen pen = Pen::Of(LookAfter(target.pen, blank));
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
    AppendAttributeCodes(target.pen, pen.attributes, out);
    target.pen = pen;
    if (toEdge) {
        out += "\x1b[K";
    } else {
        AppendCountedCode(count, 'X', out);
    }
    std::fill(target.cells.begin() + static_cast<std::ptrdiff_t>(rowStart + column),
              target.cells.begin() + static_cast<std::ptrdiff_t>(rowStart + end + 1), blank);
    ++target.steps;
    ++target.erases;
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
    const CellWord blank = wanted[static_cast<std::size_t>(start)];
    const WORD look = LookAfter(target.pen, blank);
    AppendAttributeCodes(target.pen, look, out);
    target.pen = Pen::Of(look);
    out += "\x1b[J";
    std::fill(target.cells.begin() + start, target.cells.end(), blank);
    ++target.steps;
    ++target.erasesBelow;
    return true;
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
    const CellWord blank = MakeCellWord(' ', static_cast<WORD>(most));
    trial.cells.assign(screen.cells.size(), blank);
    trial.cursorColumn = start.cursorColumn;
    trial.cursorRow = start.cursorRow;
    trial.g0 = start.g0;
    trial.steps = 1;  // the clear
    trial.erases = 0;
    trial.erasesBelow = 0;
    trialOut.clear();
    // ED leaves the cursor where it is.
    const WORD look = LookAfter(start.pen, blank);
    AppendAttributeCodes(start.pen, look, trialOut);
    trial.pen = Pen::Of(look);
    trialOut += "\x1b[2J";
    DrawChanges(trial, nullptr, trialOut, drawn);
    if (trialOut.size() < drawn) {
        out.resize(body);
        out += trialOut;
        std::swap(screen, trial);
        choice.clear = true;
    }
}
