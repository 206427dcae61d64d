// The cheapest way to move the terminal's cursor from one cell to another:
// an absolute position, or a vertical and a horizontal part, each the
// shortest of line feeds, CUU/CUD, VPA, backspaces, CUF/CUB, CHA, a
// carriage return (and CUF after it). Output is raw, so a line feed keeps
// the column; the target row is never below the screen's last, so the line
// feeds on the way there cannot scroll.
#pragma once

#include <string>

struct CursorMove {
    enum class Vertical : unsigned char { None, LineFeeds, Up, Down, Row };
    enum class Horizontal : unsigned char { None, Backspaces, Left, Right, Column, Return, ReturnRight };

    bool absolute;
    Vertical vertical;
    Horizontal horizontal;
    int toColumn;
    int toRow;
    int rowDistance;
    int columnDistance;
    int bytes;
};

// From (fromColumn, fromRow), either -1 when not known, to a cell.
CursorMove PlanCursorMove(int fromColumn, int fromRow, int toColumn, int toRow);
void AppendCursorMove(const CursorMove& move, std::string& out);

// Bytes of CSI n X with n left out when it is 1.
int CountedCodeBytes(int count);
void AppendCountedCode(int count, char final, std::string& out);
void AppendNumber(int value, std::string& out);
