#include "platform/terminal/renderer.h"

#include <algorithm>

namespace {

// The attribute bits that change how a cell looks: both colours, reverse
// video and underline; the other high bits mean nothing in a terminal.
constexpr WORD kShownAttributeBits = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
constexpr WORD kNoticeAttributes = 0x07 | COMMON_LVB_REVERSE_VIDEO;
constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;

const char kBeginUpdate[] = "\x1b[?2026h";
const char kEndUpdate[] = "\x1b[?2026l";

// The console's colour index has blue in bit 0 and red in bit 2; the
// terminal's colour numbers have them the other way round.
int TerminalColour(int index) {
    return ((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0);
}

void AppendNumber(int value, std::string& out) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

void AppendParameter(int value, bool& first, std::string& out) {
    if (!first) {
        out.push_back(';');
    }
    first = false;
    AppendNumber(value, out);
}

}  // namespace

Renderer::Renderer()
    : columns(kNeededColumns),
      rows(kNeededRows),
      repaint(true),
      shownWidth(0),
      shownHeight(0),
      cursorColumn(-1),
      cursorRow(-1),
      attributesKnown(false),
      currentAttributes(0) {}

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
    const bool small = columns < width || rows < height;
    const int visibleColumns = std::min(width, columns);
    const int visibleRows = small && rows <= height ? rows - 1 : std::min(height, rows);
    const std::size_t start = out.size();
    out += kBeginUpdate;
    const std::size_t body = out.size();
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * width + column;
            const Shown cell{glyphs.Glyph(cells[index].Char.UnicodeChar),
                             static_cast<WORD>(cells[index].Attributes & kShownAttributeBits)};
            if (!(shown[index] == cell)) {
                RewriteGap(column, row, out);
                Put(cell, column, row, out);
                shown[index] = cell;
            }
        }
    }
    if (out.size() == body) {
        out.resize(start);
        return;
    }
    out += kEndUpdate;
}

void Renderer::RewriteGap(int column, int row, std::string& out) {
    // A short run of unchanged cells in the current colours costs fewer
    // bytes written again than a cursor move over it (3 or 4 bytes).
    constexpr int kLongestRewrite = 3;
    if (row != cursorRow || cursorColumn < 0 || column <= cursorColumn ||
        column - cursorColumn > kLongestRewrite || !attributesKnown) {
        return;
    }
    const std::size_t first = static_cast<std::size_t>(row) * shownWidth + cursorColumn;
    for (int i = 0; i < column - cursorColumn; ++i) {
        const Shown& cell = shown[first + i];
        if (cell.codePoint >= 0x80 || cell.attributes != currentAttributes) {
            return;
        }
    }
    for (int i = 0; i < column - cursorColumn; ++i) {
        out.push_back(static_cast<char>(shown[first + i].codePoint));
    }
    cursorColumn = column;
}

void Renderer::Repaint(const CHAR_INFO* cells, int width, int height, std::string& out) {
    repaint = false;
    shownWidth = std::max(width, 0);
    shownHeight = std::max(height, 0);
    shown.assign(static_cast<std::size_t>(shownWidth) * shownHeight, Shown{0, 0});
    // Clearing with the default colours leaves the terminal's own
    // background outside the grid, as a larger console window shows it.
    out += kBeginUpdate;
    out += "\x1b[0m\x1b[H\x1b[2J";
    attributesKnown = false;
    cursorColumn = 0;
    cursorRow = 0;
    const bool small = columns < shownWidth || rows < shownHeight;
    const int visibleColumns = std::min(shownWidth, columns);
    const int visibleRows = small && rows <= shownHeight ? rows - 1 : std::min(shownHeight, rows);
    for (int row = 0; row < visibleRows; ++row) {
        for (int column = 0; column < visibleColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * shownWidth + column;
            const Shown cell{glyphs.Glyph(cells[index].Char.UnicodeChar),
                             static_cast<WORD>(cells[index].Attributes & kShownAttributeBits)};
            Put(cell, column, row, out);
            shown[index] = cell;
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
        Put(Shown{static_cast<unsigned char>(text[column]), kNoticeAttributes}, column, row, out);
    }
}

void Renderer::Put(const Shown& cell, int column, int row, std::string& out) {
    MoveTo(column, row, out);
    SetAttributes(cell.attributes, out);
    AppendUtf8(cell.codePoint, out);
    // Autowrap is off, so the last column keeps the cursor where it is;
    // terminals disagree about that, so it counts as not known.
    cursorColumn = column + 1 < columns ? column + 1 : -1;
}

void Renderer::MoveTo(int column, int row, std::string& out) {
    if (row == cursorRow && column == cursorColumn) {
        return;
    }
    if (row == cursorRow && column == 0) {
        out.push_back('\r');
    } else if (row == cursorRow && cursorColumn >= 0) {
        const int distance = column - cursorColumn;
        out += "\x1b[";
        if (distance != 1 && distance != -1) {
            AppendNumber(distance > 0 ? distance : -distance, out);
        }
        out.push_back(distance > 0 ? 'C' : 'D');
    } else if (cursorRow >= 0 && row == cursorRow + 1 && column == 0) {
        // The row below is never past the bottom, so the line feed cannot scroll.
        out += "\r\n";
    } else if (row == 0 && column == 0) {
        out += "\x1b[H";
    } else {
        out += "\x1b[";
        AppendNumber(row + 1, out);
        if (column != 0) {
            out.push_back(';');
            AppendNumber(column + 1, out);
        }
        out.push_back('H');
    }
    cursorRow = row;
    cursorColumn = column;
}

void Renderer::SetAttributes(WORD attributes, std::string& out) {
    if (attributesKnown && attributes == currentAttributes) {
        return;
    }
    const int foreground = attributes & 0x0F;
    const int background = (attributes >> 4) & 0x0F;
    const bool reverse = (attributes & COMMON_LVB_REVERSE_VIDEO) != 0;
    const bool underline = (attributes & COMMON_LVB_UNDERSCORE) != 0;
    const int oldForeground = currentAttributes & 0x0F;
    const int oldBackground = (currentAttributes >> 4) & 0x0F;
    const bool oldReverse = (currentAttributes & COMMON_LVB_REVERSE_VIDEO) != 0;
    const bool oldUnderline = (currentAttributes & COMMON_LVB_UNDERSCORE) != 0;
    bool first = true;
    out += "\x1b[";
    if (!attributesKnown) {
        AppendParameter(0, first, out);
    }
    if (!attributesKnown || foreground != oldForeground) {
        AppendParameter(((foreground & 8) != 0 ? 90 : 30) + TerminalColour(foreground), first, out);
    }
    if (!attributesKnown || background != oldBackground) {
        AppendParameter(((background & 8) != 0 ? 100 : 40) + TerminalColour(background), first, out);
    }
    if (attributesKnown ? reverse != oldReverse : reverse) {
        AppendParameter(reverse ? 7 : 27, first, out);
    }
    if (attributesKnown ? underline != oldUnderline : underline) {
        AppendParameter(underline ? 4 : 24, first, out);
    }
    out.push_back('m');
    attributesKnown = true;
    currentAttributes = attributes;
}
