#include "platform/terminal/render/cursor_moves.h"

#include "platform/terminal/render/decimal.h"

namespace {

// CSI row ; column H, each part left out at its first row or column.
int AbsoluteBytes(int column, int row) {
    int bytes = 3;
    if (row != 0) {
        bytes += DecimalDigits(row + 1);
    }
    if (column != 0) {
        bytes += 1 + DecimalDigits(column + 1);
    }
    return bytes;
}

}  // namespace

int CountedCodeBytes(int count) {
    return count == 1 ? 3 : 3 + DecimalDigits(count);
}

void AppendNumber(int value, std::string& out) {
    char digits[12];
    out.append(digits, static_cast<std::size_t>(WriteDecimal(value, digits)));
}

void AppendCountedCode(int count, char final, std::string& out) {
    out += "\x1b[";
    if (count != 1) {
        AppendNumber(count, out);
    }
    out.push_back(final);
}

CursorMove PlanCursorMove(int fromColumn, int fromRow, int toColumn, int toRow) {
    CursorMove move{false, CursorMove::Vertical::None, CursorMove::Horizontal::None, toColumn, toRow, 0, 0, 0};
    if (fromRow < 0) {
        move.absolute = true;
        move.bytes = AbsoluteBytes(toColumn, toRow);
        return move;
    }
    int vertical = 0;
    if (toRow != fromRow) {
        move.vertical = CursorMove::Vertical::Row;
        vertical = CountedCodeBytes(toRow + 1);
        const int distance = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
        move.rowDistance = distance;
        if (CountedCodeBytes(distance) < vertical) {
            move.vertical = toRow > fromRow ? CursorMove::Vertical::Down : CursorMove::Vertical::Up;
            vertical = CountedCodeBytes(distance);
        }
        if (toRow > fromRow && distance < vertical) {
            move.vertical = CursorMove::Vertical::LineFeeds;
            vertical = distance;
        }
    }
    int horizontal = 0;
    if (toColumn != fromColumn) {
        move.horizontal = CursorMove::Horizontal::Column;
        horizontal = CountedCodeBytes(toColumn + 1);
        const int viaReturn = toColumn == 0 ? 1 : 1 + CountedCodeBytes(toColumn);
        if (viaReturn < horizontal) {
            move.horizontal = toColumn == 0 ? CursorMove::Horizontal::Return : CursorMove::Horizontal::ReturnRight;
            horizontal = viaReturn;
        }
        if (fromColumn >= 0) {
            const int distance = toColumn > fromColumn ? toColumn - fromColumn : fromColumn - toColumn;
            move.columnDistance = distance;
            if (CountedCodeBytes(distance) < horizontal) {
                move.horizontal = toColumn > fromColumn ? CursorMove::Horizontal::Right : CursorMove::Horizontal::Left;
                horizontal = CountedCodeBytes(distance);
            }
            if (toColumn < fromColumn && distance < horizontal) {
                move.horizontal = CursorMove::Horizontal::Backspaces;
                horizontal = distance;
            }
        }
    }
    move.bytes = vertical + horizontal;
    const int absolute = AbsoluteBytes(toColumn, toRow);
    if (absolute < move.bytes) {
        move.absolute = true;
        move.bytes = absolute;
    }
    return move;
}

void AppendCursorMove(const CursorMove& move, std::string& out) {
    if (move.absolute) {
        out += "\x1b[";
        if (move.toRow != 0) {
            AppendNumber(move.toRow + 1, out);
        }
        if (move.toColumn != 0) {
            out.push_back(';');
            AppendNumber(move.toColumn + 1, out);
        }
        out.push_back('H');
        return;
    }
    // The column first, so that a move to the next row's start is CR LF.
    switch (move.horizontal) {
    case CursorMove::Horizontal::None: break;
    case CursorMove::Horizontal::Backspaces: out.append(static_cast<std::size_t>(move.columnDistance), '\b'); break;
    case CursorMove::Horizontal::Left: AppendCountedCode(move.columnDistance, 'D', out); break;
    case CursorMove::Horizontal::Right: AppendCountedCode(move.columnDistance, 'C', out); break;
    case CursorMove::Horizontal::Column: AppendCountedCode(move.toColumn + 1, 'G', out); break;
    case CursorMove::Horizontal::Return: out.push_back('\r'); break;
    case CursorMove::Horizontal::ReturnRight:
        out.push_back('\r');
        AppendCountedCode(move.toColumn, 'C', out);
        break;
    }
    switch (move.vertical) {
    case CursorMove::Vertical::None: break;
    case CursorMove::Vertical::LineFeeds: out.append(static_cast<std::size_t>(move.rowDistance), '\n'); break;
    case CursorMove::Vertical::Up: AppendCountedCode(move.rowDistance, 'A', out); break;
    case CursorMove::Vertical::Down: AppendCountedCode(move.rowDistance, 'B', out); break;
    case CursorMove::Vertical::Row: AppendCountedCode(move.toRow + 1, 'd', out); break;
    }
}
