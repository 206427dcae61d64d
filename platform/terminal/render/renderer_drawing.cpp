// Writing what differs: each changed cell reached by the cheapest cursor
// move, or by writing the unchanged cells before it again where that is
// fewer bytes, then written with a colour change only where its colours
// differ from the terminal's current ones. Under UTF-8 a run of changed
// cells is written straight into the frame, each cell's bytes one stored
// word; the cells written take the place of what the screen showed.
#include "platform/terminal/render/renderer.h"

#include <cstring>

#include "platform/terminal/render/cell_words.h"
#include "platform/terminal/utf8/utf8.h"

namespace {

// Room for one colour change, and for the word stored after a cell's
// last byte.
constexpr std::size_t kCodeRoom = 24;
constexpr std::size_t kStoreRoom = 4;

}  // namespace

void Renderer::DrawChanges(Screen& target, const std::vector<int>* changes, std::string& out,
                           std::size_t limit) const {
    const bool runs = encoding.set == CellEncoding::Set::Utf8;
    for (int row = 0; row < visibleRows && out.size() <= limit; ++row) {
        if (changes != nullptr && (*changes)[static_cast<std::size_t>(row)] == 0) {
            continue;
        }
        const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
        const CellWord* want = wanted.data() + rowStart;
        const CellWord* have = target.cells.data() + rowStart;
        int column = 0;
        for (;;) {
            while (column < visibleColumns && have[column] == want[column]) {
                ++column;
            }
            if (column == visibleColumns) {
                break;
            }
            // Straight on from the cell just written needs no move.
            if (target.cursorRow != row || target.cursorColumn != column) {
                Reach(target, column, row, out);
            }
            if (CodeOf(want[column]) == ' ') {
                const int erased = Erase(target, column, row, out);
                if (erased >= 0) {
                    column = erased + 1;
                    continue;
                }
                Write(target, want[column], column, row, out);
                ++column;
            } else if (runs) {
                column = WriteRun(target, column, row, out);
            } else {
                Write(target, want[column], column, row, out);
                ++column;
            }
        }
    }
}

int Renderer::WriteRun(Screen& target, int column, int row, std::string& out) const {
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    const CellWord* want = wanted.data() + rowStart;
    CellWord* have = target.cells.data() + rowStart;
    // Room for every cell to the row's end at three bytes and one colour
    // change; more is made at a second change.
    const std::size_t at = out.size();
    out.resize(at + 3 * static_cast<std::size_t>(visibleColumns - column) + kCodeRoom + kStoreRoom);
    char* next = &out[at];
    const char* room = out.data() + out.size();
    // The pen's attributes, or a value no cell has when they are not set.
    std::uint32_t pen = target.pen.state == Pen::State::Set ? target.pen.attributes : 0x10000u;
    const int stop = cell_words::FirstSameOrBlank(want, have, column + 1, visibleColumns);
    int i = column;
    while (i < stop) {
        const CellWord cell = want[i];
        const std::uint32_t attributes = cell >> 16;
        if (attributes != pen) {
            const std::size_t needed = kCodeRoom + 3 * static_cast<std::size_t>(stop - i) + kStoreRoom;
            if (static_cast<std::size_t>(room - next) < needed) {
                const std::size_t written = static_cast<std::size_t>(next - out.data());
                out.resize(written + needed);
                next = &out[written];
                room = out.data() + out.size();
            }
            next += AttributeCodes(target.pen, static_cast<WORD>(attributes), next);
            target.pen = Pen::Of(static_cast<WORD>(attributes));
            pen = attributes;
        }
        if (CodeOf(cell) < 0x80) {
            // ASCII in these colours: a byte each.
            const int same = cell_words::FirstOtherThan(want, cell & 0xFFFF0000u, i + 1, stop);
            cell_words::CopyLowBytes(want + i, same - i, next);
            next += same - i;
            i = same;
        } else {
            const std::uint32_t form = utf8Forms[CodeOf(cell)];
            std::memcpy(next, &form, sizeof form);
            next += form >> 24;
            ++i;
        }
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    std::memcpy(have + column, want + column, static_cast<std::size_t>(i - column) * sizeof(CellWord));
    target.steps += i - column;
    // Autowrap is off, so the last column keeps the cursor where it is;
    // terminals disagree about that, so it counts as not known.
    target.cursorColumn = i < columns ? i : -1;
    target.cursorRow = row;
    return i;
}

Renderer::Approach Renderer::PlanApproach(int fromColumn, int fromRow, const Pen& pen, int column, int row) const {
    const std::size_t rowStart = static_cast<std::size_t>(row) * shownWidth;
    const CellWord* want = wanted.data() + rowStart;
    char codes[24];
    Approach best{PlanCursorMove(fromColumn, fromRow, column, row), column, 0};
    best.bytes = best.move.bytes + AttributeCodes(pen, LookAfter(pen, want[column]), codes);
    // Or from an earlier cell of the row, writing the cells up to this one
    // again: they already show what they should (this is the first change
    // after the cursor), so only their bytes and colour changes count,
    // the colours as Write will choose them.
    const bool sameRow = fromRow == row && fromColumn >= 0;
    const int lowest = sameRow ? fromColumn : 0;
    int characters = 0;
    for (int start = column - 1; start >= lowest; --start) {
        characters += CharacterBytes(CodeOf(want[start]), encoding);
        if (characters >= best.bytes) {
            break;
        }
        const CursorMove move = PlanCursorMove(fromColumn, fromRow, start, row);
        int total = move.bytes + characters;
        Pen written = pen;
        for (int k = start; k <= column && total < best.bytes; ++k) {
            const WORD look = k < column ? WrittenLook(written, want[k], want[k + 1], k + 1 == column)
                                         : LookAfter(written, want[k]);
            total += AttributeCodes(written, look, codes);
            written = Pen::Of(look);
        }
        if (total < best.bytes) {
            best = Approach{move, start, total};
        }
    }
    return best;
}

WORD Renderer::WrittenLook(const Pen& pen, CellWord cell, CellWord next, bool nextChanges) {
    WORD look = LookAfter(pen, cell);
    const bool change = pen.state != Pen::State::Set || look != pen.attributes;
    if (change && Erasable(cell) && nextChanges && !Erasable(next)) {
        look = static_cast<WORD>((look & ~0x0F) | (AttributesOf(next) & 0x0F));
    }
    return look;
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

void Renderer::Write(Screen& target, CellWord cell, int column, int row, std::string& out) const {
    WORD attributes = LookAfter(target.pen, cell);
    if (column + 1 < visibleColumns && row < visibleRows) {
        const std::size_t next = static_cast<std::size_t>(row) * shownWidth + column + 1;
        attributes = WrittenLook(target.pen, cell, wanted[next], wanted[next] != target.cells[next]);
    }
    if (target.pen.state != Pen::State::Set || target.pen.attributes != attributes) {
        AppendAttributeCodes(target.pen, attributes, out);
        target.pen = Pen::Of(attributes);
    }
    if (encoding.set == CellEncoding::Set::Utf8) {
        AppendUtf8(CodeOf(cell), out);
    } else {
        if (encoding.lineDrawing) {
            AppendG0Set(target.g0, G0SetOf(CodeOf(cell), encoding), out);
        }
        AppendCharacter(CodeOf(cell), encoding, out);
    }
    if (row < shownHeight && column < shownWidth) {
        CellWord& shown = target.cells[static_cast<std::size_t>(row) * shownWidth + column];
        target.steps += shown != cell ? 1 : 0;
        shown = cell;
    }
    // As in WriteRun: past the last column the cursor is not known.
    target.cursorColumn = column + 1 < columns ? column + 1 : -1;
    target.cursorRow = row;
}

void Renderer::Put(Screen& target, CellWord cell, int column, int row, std::string& out) const {
    if (column != target.cursorColumn || row != target.cursorRow) {
        AppendCursorMove(PlanCursorMove(target.cursorColumn, target.cursorRow, column, row), out);
    }
    Write(target, cell, column, row, out);
}
