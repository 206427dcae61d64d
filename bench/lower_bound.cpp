#include "bench/lower_bound.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/terminal/render/decimal.h"
#include "platform/terminal/utf8/utf8.h"

namespace {

// CSI n X with n left out when it is 1.
int RelativeBytes(int distance) {
    return distance == 1 ? 3 : 3 + DecimalDigits(distance);
}

// Within a row: CUF, CUB or backspaces, CR with CUF after it, or CHA.
int HorizontalBytes(int from, int to) {
    if (from == to) {
        return 0;
    }
    int best = 3 + (to == 0 ? 0 : DecimalDigits(to + 1));  // CHA
    if (to > from) {
        best = std::min(best, RelativeBytes(to - from));
    } else {
        best = std::min({best, RelativeBytes(from - to), from - to});
    }
    best = std::min(best, to == 0 ? 1 : 1 + RelativeBytes(to));  // CR first
    return best;
}

// Down the screen: line feeds (raw output keeps the column), CUD or VPA.
int VerticalBytes(int from, int to) {
    if (from == to) {
        return 0;
    }
    if (to < from) {
        return std::min(RelativeBytes(from - to), 3 + (to == 0 ? 0 : DecimalDigits(to + 1)));
    }
    return std::min({to - from, RelativeBytes(to - from), 3 + DecimalDigits(to + 1)});
}

int AbsoluteBytes(int column, int row) {
    if (row == 0 && column == 0) {
        return 3;                                // CSI H
    }
    if (column == 0) {
        return 3 + DecimalDigits(row + 1);              // CSI r H
    }
    if (row == 0) {
        return 4 + DecimalDigits(column + 1);           // CSI ; c H
    }
    return 4 + DecimalDigits(row + 1) + DecimalDigits(column + 1);
}

constexpr int kForegroundCode = 2;  // 3x or 9x

int BackgroundCode(int index) {
    return (index & 8) != 0 ? 3 : 2;  // 10x or 4x
}

// SGR setting both colours and whichever of reverse and underline is on,
// when the terminal's current colours are not known.
int FullColourBytes(WORD to) {
    int bytes = 3 + kForegroundCode + 1 + BackgroundCode((to >> 4) & 0x0F);
    if ((to & COMMON_LVB_REVERSE_VIDEO) != 0) {
        bytes += 2;
    }
    if ((to & COMMON_LVB_UNDERSCORE) != 0) {
        bytes += 2;
    }
    return bytes;
}

int GlyphBytes(WCHAR unit) {
    if (unit < 0x80) {
        return 1;
    }
    return unit < 0x800 ? 2 : 3;
}

bool Differ(const CHAR_INFO& a, const CHAR_INFO& b) {
    const WORD shown = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
    const WCHAR aChar = a.Char.UnicodeChar == 0 ? L' ' : a.Char.UnicodeChar;
    const WCHAR bChar = b.Char.UnicodeChar == 0 ? L' ' : b.Char.UnicodeChar;
    return aChar != bChar || (a.Attributes & shown) != (b.Attributes & shown);
}

// The same moves and codes as bytes, for the frame itself; each builder
// picks the same candidate as the byte count above (the check that plays
// the frames in a terminal emulator also compares the lengths).
std::string Csi(int parameter, bool omitOne, char final) {
    std::string code = "\x1b[";
    if (!(omitOne && parameter == 1)) {
        code += std::to_string(parameter);
    }
    code.push_back(final);
    return code;
}

std::string Shortest(std::initializer_list<std::string> candidates) {
    std::string best = *candidates.begin();
    for (const std::string& candidate : candidates) {
        if (candidate.size() < best.size()) {
            best = candidate;
        }
    }
    return best;
}

std::string HorizontalMove(int from, int to) {
    if (from == to) {
        return "";
    }
    const std::string absolute = Csi(to + 1, true, 'G');
    const std::string carriage = to == 0 ? "\r" : "\r" + Csi(to, true, 'C');
    if (to > from) {
        return Shortest({absolute, Csi(to - from, true, 'C'), carriage});
    }
    return Shortest({absolute, Csi(from - to, true, 'D'), std::string(static_cast<std::size_t>(from - to), '\b'), carriage});
}

std::string VerticalMove(int from, int to) {
    if (from == to) {
        return "";
    }
    const std::string absolute = Csi(to + 1, true, 'd');
    if (to < from) {
        return Shortest({Csi(from - to, true, 'A'), absolute});
    }
    return Shortest({std::string(static_cast<std::size_t>(to - from), '\n'), Csi(to - from, true, 'B'), absolute});
}

std::string AbsoluteMove(int column, int row) {
    std::string code = "\x1b[";
    if (row != 0) {
        code += std::to_string(row + 1);
    }
    if (column != 0) {
        code += ";" + std::to_string(column + 1);
    }
    return code + "H";
}

std::string CursorMove(int fromColumn, int fromRow, int toColumn, int toRow) {
    return Shortest({AbsoluteMove(toColumn, toRow),
                     VerticalMove(fromRow, toRow) + HorizontalMove(fromColumn, toColumn)});
}

int AnsiColour(int index) {
    return ((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0);
}

std::string Colour(WORD from, WORD to, bool fromKnown) {
    std::vector<std::string> codes;
    const int foreground = to & 0x0F;
    const int background = (to >> 4) & 0x0F;
    if (!fromKnown || (from & 0x0F) != foreground) {
        codes.push_back(std::to_string(((foreground & 8) != 0 ? 90 : 30) + AnsiColour(foreground)));
    }
    if (!fromKnown || ((from >> 4) & 0x0F) != background) {
        codes.push_back(std::to_string(((background & 8) != 0 ? 100 : 40) + AnsiColour(background)));
    }
    const bool reverse = (to & COMMON_LVB_REVERSE_VIDEO) != 0;
    const bool underline = (to & COMMON_LVB_UNDERSCORE) != 0;
    if (fromKnown ? reverse != ((from & COMMON_LVB_REVERSE_VIDEO) != 0) : reverse) {
        codes.push_back(reverse ? "7" : "27");
    }
    if (fromKnown ? underline != ((from & COMMON_LVB_UNDERSCORE) != 0) : underline) {
        codes.push_back(underline ? "4" : "24");
    }
    if (codes.empty()) {
        return "";
    }
    std::string code = "\x1b[";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        code += (i == 0 ? "" : ";") + codes[i];
    }
    return code + "m";
}

void AppendGlyph(WCHAR unit, std::string& out) {
    AppendUtf8(unit == 0 ? ' ' : unit, out);
}

}  // namespace

int CursorMoveBytes(int fromColumn, int fromRow, int toColumn, int toRow) {
    return std::min(AbsoluteBytes(toColumn, toRow),
                    VerticalBytes(fromRow, toRow) + HorizontalBytes(fromColumn, toColumn));
}

int ColourBytes(WORD from, WORD to) {
    const int fromForeground = from & 0x0F;
    const int toForeground = to & 0x0F;
    const int fromBackground = (from >> 4) & 0x0F;
    const int toBackground = (to >> 4) & 0x0F;
    int codes = 0;
    int bytes = 3;  // CSI ... m
    if (fromForeground != toForeground) {
        bytes += kForegroundCode;
        ++codes;
    }
    if (fromBackground != toBackground) {
        bytes += BackgroundCode(toBackground);
        ++codes;
    }
    if ((from & COMMON_LVB_REVERSE_VIDEO) != (to & COMMON_LVB_REVERSE_VIDEO)) {
        bytes += (to & COMMON_LVB_REVERSE_VIDEO) != 0 ? 1 : 2;
        ++codes;
    }
    if ((from & COMMON_LVB_UNDERSCORE) != (to & COMMON_LVB_UNDERSCORE)) {
        bytes += (to & COMMON_LVB_UNDERSCORE) != 0 ? 1 : 2;
        ++codes;
    }
    return codes == 0 ? 0 : bytes + codes - 1;  // the separators
}

WireLowerBound::WireLowerBound(int terminalColumns, int terminalRows)
    : terminalColumns(terminalColumns),
      terminalRows(terminalRows),
      restingRow(-1),
      known(false),
      cursorColumn(0),
      cursorRow(0),
      attributes(0) {}

std::size_t WireLowerBound::Frame(const CHAR_INFO* before, const CHAR_INFO* after, int width,
                                  int height, std::string* bytes) {
    std::size_t count = Draw(before, after, width, height, bytes);
    if (known && restingRow >= 0 && cursorRow != restingRow) {
        const std::string move = CursorMove(cursorColumn, cursorRow, cursorColumn, restingRow);
        count += move.size();
        if (bytes != nullptr) {
            *bytes += move;
        }
        cursorRow = restingRow;
    }
    return count;
}

std::size_t WireLowerBound::Draw(const CHAR_INFO* before, const CHAR_INFO* after, int width,
                                 int height, std::string* bytes) {
    if (!known || width != terminalColumns || height != terminalRows) {
        return Cheapest(before, after, width, height, bytes);
    }
    // The blank that most cells of the picture are; erased cells take
    // neither reverse video nor underline.
    const int count = width * height;
    std::vector<int> blanks(256, 0);
    for (int i = 0; i < count; ++i) {
        const WCHAR unit = after[i].Char.UnicodeChar;
        if ((unit == L' ' || unit == 0) && (after[i].Attributes & (COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE)) == 0) {
            ++blanks[after[i].Attributes & 0xFF];
        }
    }
    const WORD blank = static_cast<WORD>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    const std::vector<CHAR_INFO> cleared(static_cast<std::size_t>(count), CHAR_INFO{{L' '}, blank});
    // Both ways from the same start; ED leaves the cursor where it is.
    const int startColumn = cursorColumn;
    const int startRow = cursorRow;
    const WORD startAttributes = attributes;
    const std::size_t direct = Cheapest(before, after, width, height, nullptr);
    cursorColumn = startColumn;
    cursorRow = startRow;
    attributes = blank;
    const std::size_t prefix = static_cast<std::size_t>(ColourBytes(startAttributes, blank)) + 4;
    const std::size_t viaClear = prefix + Cheapest(cleared.data(), after, width, height, nullptr);
    cursorColumn = startColumn;
    cursorRow = startRow;
    if (viaClear < direct) {
        if (bytes != nullptr) {
            *bytes += Colour(startAttributes, blank, true) + "\x1b[2J";
        }
        attributes = blank;
        return prefix + Cheapest(cleared.data(), after, width, height, bytes);
    }
    attributes = startAttributes;
    return Cheapest(before, after, width, height, bytes);
}

std::size_t WireLowerBound::Cheapest(const CHAR_INFO* before, const CHAR_INFO* after, int width,
                                     int height, std::string* bytes) {
    const int count = width * height;
    // nextChanged[i]: the first changed cell at or after i (count if none).
    std::vector<int> nextChanged(static_cast<std::size_t>(count) + 1, count);
    for (int i = count - 1; i >= 0; --i) {
        nextChanged[static_cast<std::size_t>(i)] =
            Differ(before[i], after[i]) ? i : nextChanged[static_cast<std::size_t>(i) + 1];
    }
    if (nextChanged[0] == count) {
        return 0;
    }

    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max() / 4;
    // best[i]: the fewest bytes that have written every changed cell before
    // cell i and cell i itself, leaving the cursor after it and the colours
    // at its own.
    std::vector<std::int64_t> best(static_cast<std::size_t>(count), kNone);
    steps.assign(static_cast<std::size_t>(count), Step{false, -1});

    auto writeCost = [&](int i, WORD current, bool currentKnown) {
        const WORD wanted = after[i].Attributes;
        const int colour = currentKnown ? ColourBytes(current, wanted) : FullColourBytes(wanted);
        return colour + GlyphBytes(after[i].Char.UnicodeChar);
    };
    // Reaching cell `target` (no changed cell may lie between the cursor
    // and it) by moving there, or by moving to an earlier cell of its row
    // and rewriting the unchanged cells up to it.
    auto jumpTo = [&](int target, int column, int row, WORD current, bool stateKnown,
                      std::int64_t base, int origin) {
        const int targetRow = target / width;
        const int rowStart = targetRow * width;
        const int lowest = std::max(rowStart, origin + 1);
        for (int start = target; start >= lowest; --start) {
            if (start < target && Differ(before[start], after[start])) {
                break;
            }
            const int move = stateKnown ? CursorMoveBytes(column, row, start % width, targetRow)
                                        : AbsoluteBytes(start % width, targetRow);
            const std::int64_t cost = base + move + writeCost(start, current, stateKnown);
            if (cost < best[static_cast<std::size_t>(start)]) {
                best[static_cast<std::size_t>(start)] = cost;
                steps[static_cast<std::size_t>(start)] = Step{false, origin};
            }
        }
    };

    // From the start state: to the first changed cell.
    jumpTo(nextChanged[0], cursorColumn, cursorRow, attributes, known, 0, -1);
    for (int i = 0; i < count; ++i) {
        const std::int64_t base = best[static_cast<std::size_t>(i)];
        if (base == kNone) {
            continue;
        }
        const int row = i / width;
        const int column = i % width;
        const WORD current = after[i].Attributes;
        // Straight on to the next cell of the row, changed or not.
        if (column + 1 < width) {
            const std::int64_t cost = base + writeCost(i + 1, current, true);
            if (cost < best[static_cast<std::size_t>(i) + 1]) {
                best[static_cast<std::size_t>(i) + 1] = cost;
                steps[static_cast<std::size_t>(i) + 1] = Step{true, i};
            }
        }
        // Or past the unchanged cells to the next changed one, which on
        // another row needs a move even when it comes next.
        const int next = nextChanged[static_cast<std::size_t>(i) + 1];
        if (next < count && (next > i + 1 || column + 1 == width)) {
            const int cursorAfter = std::min(column + 1, terminalColumns - 1);
            jumpTo(next, cursorAfter, row, current, true, base, i);
        }
    }

    // The frame ends with the last changed cell: rewriting cells after it
    // only adds bytes.
    int end = count - 1;
    while (!Differ(before[end], after[end])) {
        --end;
    }
    if (bytes != nullptr) {
        AppendFrame(after, width, end, *bytes);
    }
    known = true;
    cursorRow = end / width;
    cursorColumn = std::min(end % width + 1, terminalColumns - 1);
    attributes = after[end].Attributes;
    return static_cast<std::size_t>(best[static_cast<std::size_t>(end)]);
}

void WireLowerBound::AppendFrame(const CHAR_INFO* after, int width, int end,
                                 std::string& bytes) const {
    // The cells written, in order: each step names the cell before it.
    std::vector<int> order;
    for (int i = end; i >= 0; i = steps[static_cast<std::size_t>(i)].origin) {
        order.push_back(i);
    }
    std::reverse(order.begin(), order.end());
    bool stateKnown = known;
    int column = cursorColumn;
    int row = cursorRow;
    WORD current = attributes;
    for (const int i : order) {
        const int targetColumn = i % width;
        const int targetRow = i / width;
        if (!steps[static_cast<std::size_t>(i)].straight) {
            bytes += stateKnown ? CursorMove(column, row, targetColumn, targetRow)
                                : AbsoluteMove(targetColumn, targetRow);
        }
        bytes += Colour(current, after[i].Attributes, stateKnown);
        AppendGlyph(after[i].Char.UnicodeChar, bytes);
        stateKnown = true;
        current = after[i].Attributes;
        row = targetRow;
        column = std::min(targetColumn + 1, terminalColumns - 1);
    }
}
