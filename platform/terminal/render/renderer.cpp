// A frame carries only what differs from what the terminal shows: only the
// cells that differ are written, each reached by the cheapest cursor move
// or by writing the unchanged cells before it again, runs of blanks erased,
// rows that moved up or down scrolled, with colour changes only where
// needed, the whole frame inside one synchronized update unless it changes
// the screen in one step (one glyph, or one erase). Where the grid is
// the whole terminal, the display may be erased first, or its lower part,
// when that makes the frame shorter. This file takes the picture in and
// chooses among those; renderer_drawing.cpp writes the cells,
// renderer_erasing.cpp erases and clears, renderer_scrolling.cpp scrolls.
#include "platform/terminal/render/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/api/grid_size.h"
#include "platform/terminal/render/cell_words.h"
#include "platform/terminal/render/cursor_moves.h"
#include "platform/terminal/utf8/utf8.h"

namespace {

// The attribute bits that change how a cell looks: both colours, reverse
// video and underline; the other high bits mean nothing in a terminal.
constexpr WORD kShownAttributeBits = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
// A cell read as one word (code unit low, attributes high) less the bits
// that do not show.
constexpr std::uint32_t kShownCellBits = std::uint32_t{kShownAttributeBits} << 16 | 0xFFFF;
// A cell's foreground colour in its word, and the bits that tell a blank
// whose foreground does not show (a space, neither reversed nor
// underlined).
constexpr std::uint32_t kForegroundBits = 0x000F0000;
constexpr std::uint32_t kErasableBits =
    std::uint32_t{COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE} << 16 | 0xFFFF;
constexpr WORD kNoticeAttributes = 0x07 | COMMON_LVB_REVERSE_VIDEO;
// The terminal must be at least as big as the grid.
constexpr int kNeededColumns = kGridColumns;
constexpr int kNeededRows = kGridRows;

const char kBeginUpdate[] = "\x1b[?2026h";
const char kEndUpdate[] = "\x1b[?2026l";

constexpr int kColours = 256;

static_assert(sizeof(CHAR_INFO) == 4, "a cell is read as one word");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a cell's code unit is its low half");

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
      screen{{}, -1, -1, Pen{Pen::State::Unknown, 0}, G0Set::Unknown, 0, 0, 0},
      utf8Forms(Utf8Forms()) {}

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

Renderer::CellWord Renderer::Show(const CHAR_INFO& cell) const {
    WORD attributes = static_cast<WORD>(cell.Attributes & kShownAttributeBits);
    const std::uint32_t glyph = glyphs.Glyph(cell.Char.UnicodeChar);
    const std::uint32_t character = encoding.set == CellEncoding::Set::Utf8 || glyph < 0x80
                                        ? glyph
                                        : TerminalCharacter(glyph, attributes, encoding);
    const CellWord shown = MakeCellWord(character, attributes);
    return Erasable(shown) ? shown & ~kForegroundBits : shown;
}

int Renderer::TakeRow(const CHAR_INFO* cells, CellWord* target, const CellWord* shown, int count, int& filled) const {
    // Printable ASCII is itself in every encoding: the cell's word less
    // its hidden bits. Anything else goes through the glyph table after.
    bool others = false;
    int blanks = 0;
    int changes = cell_words::TakeMasked(reinterpret_cast<const std::uint32_t*>(cells), kShownCellBits,
                                         kErasableBits, kForegroundBits, shown, target, count, blanks, others);
    if (others) {
        changes = 0;
        blanks = 0;
        for (int i = 0; i < count; ++i) {
            if ((target[i] & 0xFFFF) - 0x20 > 0x5E) {
                target[i] = Show(cells[i]);
            }
            changes += target[i] != shown[i] ? 1 : 0;
            blanks += CodeOf(target[i]) == ' ' ? 1 : 0;
        }
    }
    filled = count - blanks;
    return changes;
}

void Renderer::EndInAscii(Screen& target, std::string& out) const {
    if (target.g0 == G0Set::LineDrawing) {
        AppendG0Set(target.g0, G0Set::Ascii, out);
    }
}

void Renderer::Render(const CHAR_INFO* cells, int width, int height, std::string& out) {
    choice = FrameChoice{};
    if (repaint || width != shownWidth || height != shownHeight) {
        choice.repaint = true;
        Repaint(cells, width, height, out);
        return;
    }
    int changedRows = 0;
    int changedCells = 0;
    for (int row = 0; row < visibleRows; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * width;
        int filled = 0;
        const int changes = TakeRow(cells + rowStart, wanted.data() + rowStart, screen.cells.data() + rowStart,
                                    visibleColumns, filled);
        rowChanges[static_cast<std::size_t>(row)] = changes;
        rowFilled[static_cast<std::size_t>(row)] = filled;
        changedRows += changes > 0 ? 1 : 0;
        changedCells += changes;
    }
    if (changedRows == 0) {
        // A new resting row is taken even when nothing else changes: the
        // cursor is hidden, so the move alone needs no update around it.
        Rest(out);
        return;
    }
    // The display is erased only where it is the grid and erasing leaves
    // the grid's colours.
    const bool clearable = gridIsScreen && erasesInBackground;
    // Room for the update's start, taken out again when the frame turns
    // out to change the screen in one step.
    const std::size_t update = out.size();
    out += kBeginUpdate;
    const std::size_t body = out.size();
    screen.steps = 0;
    screen.erases = 0;
    screen.erasesBelow = 0;
    blankTail = static_cast<int>(wanted.size());
    if (clearable) {
        std::fill(blankCounts.begin(), blankCounts.end(), 0);
        for (const CellWord cell : wanted) {
            if (Erasable(cell)) {
                ++blankCounts[AttributesOf(cell) & 0xFF];
            }
        }
        const CellWord last = wanted.back();
        if (Erasable(last)) {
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
        ForgetChangedHashes();
        DrawChanges(screen, &rowChanges, out);
    }
    if (clearable) {
        TryClear(start, changedCells, body, out);
    }
    choice.erases = screen.erases;
    choice.erasesBelow = screen.erasesBelow;
    EndInAscii(screen, out);
    Rest(out);
    // Moves, colour changes and cells written again as they are show
    // nothing: a frame of one glyph or one erase is never seen half drawn.
    if (screen.steps > 1) {
        out += kEndUpdate;
    } else {
        out.erase(update, sizeof kBeginUpdate - 1);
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

void Renderer::Repaint(const CHAR_INFO* cells, int width, int height, std::string& out) {
    repaint = false;
    shownWidth = std::max(width, 0);
    shownHeight = std::max(height, 0);
    const bool small = columns < shownWidth || rows < shownHeight;
    gridIsScreen = columns == shownWidth && rows == shownHeight;
    visibleColumns = std::min(shownWidth, columns);
    visibleRows = small && rows <= shownHeight ? rows - 1 : std::min(shownHeight, rows);
    visibleRows = std::max(visibleRows, 0);
    screen.cells.assign(static_cast<std::size_t>(shownWidth) * shownHeight, kDefaultBlank);
    wanted.assign(screen.cells.size(), MakeCellWord(' ', 0));
    trial.cells.assign(screen.cells.size(), kDefaultBlank);
    trialOut.reserve(4096);
    wantedHashes.assign(static_cast<std::size_t>(shownHeight), 0);
    shownHashes.assign(static_cast<std::size_t>(shownHeight), 0);
    shownHashKnown.assign(static_cast<std::size_t>(shownHeight), 0);
    rowChanges.assign(static_cast<std::size_t>(shownHeight), 0);
    rowFilled.assign(static_cast<std::size_t>(shownHeight), 0);
    rowStarts.assign(static_cast<std::size_t>(shownHeight), 0);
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
        Put(screen, MakeCellWord(static_cast<unsigned char>(text[column]), kNoticeAttributes), column, row, out);
    }
}
