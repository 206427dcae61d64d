// The fewest bytes that turn one picture on a terminal into the next, in
// the model the wire benchmarks hold renderers to: every changed cell's
// character is written (an unchanged one may be rewritten where that is
// cheaper than moving past it), cells are written left to right and top
// to bottom, and between them go the shortest cursor moves and colour
// codes of the ECMA-48 repertoire that terminals share (CUP, CUF, CUB,
// CUD, CHA, VPA, CR, LF, BS and SGR). Where the grid is the whole terminal
// a frame may also begin by erasing the display (ED) in the colours of the
// picture's most common blank, then write what differs from that. Other
// erasing and repeating codes are not credited: the bound is "what must
// change", not a compression of it. A frame may have to end with the
// cursor on a given row, as ours rests there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"

class WireLowerBound {
public:
    // `terminalColumns` x `terminalRows`, the grid at the top left;
    // autowrap off.
    WireLowerBound(int terminalColumns, int terminalRows);

    // The row every frame ends on (-1: anywhere).
    void SetRestingRow(int row) { restingRow = row; }

    // Bytes of the cheapest frame from `before` to `after` (grid `width` x
    // `height`), starting where the previous frame left the cursor and the
    // colours. The first frame starts from neither being known. With
    // `bytes`, that frame itself is appended to it, so that a terminal
    // emulator can show that the bound is a real frame.
    std::size_t Frame(const CHAR_INFO* before, const CHAR_INFO* after, int width, int height,
                      std::string* bytes = nullptr);

private:
    std::size_t Draw(const CHAR_INFO* before, const CHAR_INFO* after, int width, int height,
                     std::string* bytes);
    // The cheapest frame that writes what differs from `before`.
    std::size_t Cheapest(const CHAR_INFO* before, const CHAR_INFO* after, int width, int height,
                         std::string* bytes);

    // How the cheapest way to cell i got there: from the cell before it,
    // or by a move from just after cell `origin` (-1: the frame's start).
    struct Step {
        bool straight;
        int origin;
    };

    void AppendFrame(const CHAR_INFO* after, int width, int end, std::string& bytes) const;

    int terminalColumns;
    int terminalRows;
    int restingRow;
    bool known;
    int cursorColumn;
    int cursorRow;
    WORD attributes;
    std::vector<Step> steps;
};

// The bytes of the cheapest cursor move; exposed for its own checks.
int CursorMoveBytes(int fromColumn, int fromRow, int toColumn, int toRow);
// The bytes of the cheapest SGR code from one attribute to another (0 when
// they show alike).
int ColourBytes(WORD from, WORD to);
