// Pictures to terminal bytes, as a pure function: what a terminal emulator
// shows after them, and no more bytes than the frames of today's optimiser
// for the small cases where the fewest bytes matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/render/renderer.h"
#include "platform/terminal/render/terminal_traits.h"
#include "tests/platform/terminal/render/picture_difference.h"
#include "tests/support/emulated_screen.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
const std::string kBegin = "\x1b[?2026h";
const std::string kEnd = "\x1b[?2026l";

struct Picture {
    Picture() : cells(kWidth * kHeight, CHAR_INFO{{L' '}, 0x07}) {}
    CHAR_INFO& At(int column, int row) { return cells[row * kWidth + column]; }
    void Set(int column, int row, WCHAR unit, WORD attributes = 0x07) {
        At(column, row).Char.UnicodeChar = unit;
        At(column, row).Attributes = attributes;
    }
    std::vector<CHAR_INFO> cells;
};

std::string Render(Renderer& renderer, const Picture& picture) {
    std::string out;
    renderer.Render(picture.cells.data(), kWidth, kHeight, out);
    return out;
}

// A renderer that has painted a plain picture once already.
struct Painted {
    Painted() { Render(renderer, picture); }
    std::string Next() { return Render(renderer, picture); }
    Renderer renderer;
    Picture picture;
};

// A renderer whose bytes go to a terminal emulator (libvterm) of
// `columns` x `rows`, which shows a plain picture already. A frame is
// judged by what the terminal then shows and by what it costs, not by the
// sequences chosen: any cheaper frame that shows the same passes.
struct OnScreen {
    explicit OnScreen(int columns = kWidth, int rows = kHeight) : emulator(columns, rows), columns(columns), rows(rows) {
        emulator.Feed("\x1b[?7l");  // autowrap off, as the session enters the screen
        renderer.Resize(columns, rows);
        Next();
    }
    std::string Next() {
        const std::string out = Render(renderer, picture);
        emulator.Feed(out);
        return out;
    }
    void Resize(int newColumns, int newRows) {
        columns = newColumns;
        rows = newRows;
        emulator.Resize(columns, rows);
        renderer.Resize(columns, rows);
    }
    // Where the terminal differs from the picture, "" when it shows it.
    std::string Difference() const {
        return PictureDifference(emulator, picture.cells, columns, rows, GlyphTable(), renderer.Encoding());
    }
    Renderer renderer;
    Picture picture;
    EmulatedScreen emulator;
    int columns;
    int rows;
};

TEST(RendererTest, AnUnchangedFrameAppendsNothing) {
    Painted painted;
    EXPECT_EQ(painted.Next(), "");
    // A change and its undoing: the second frame writes the cell back,
    // the third writes nothing.
    painted.picture.Set(3, 3, L'x');
    EXPECT_NE(painted.Next(), "");
    painted.picture.Set(3, 3, L' ');
    EXPECT_NE(painted.Next(), "");
    EXPECT_EQ(painted.Next(), "");
    // Appending keeps what the buffer held.
    std::string out = "kept";
    painted.renderer.Render(painted.picture.cells.data(), kWidth, kHeight, out);
    EXPECT_EQ(out, "kept");
}

TEST(RendererTest, ChangedCellsCostOnlyTheirMovesAndColours) {
    struct Change {
        int column;
        int row;
        WCHAR unit;
        WORD attributes;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::size_t most;  // bytes: today's frame, which a frame may beat
    };
    const std::vector<Case> cases = {
        {"one cell, same colours", {{4, 2, L'X', 0x07}}, 7},
        {"first column", {{0, 7, L'X', 0x07}}, 5},
        {"one cell, both colours", {{4, 2, L'X', 0x1E}}, 15},
        {"one cell, background only", {{4, 2, L'X', 0x47}}, 12},
        // A blank shows no foreground: its own is not sent, the pen's
        // stays, unless the cell written next wants another.
        {"a blank in other colours changes the background alone", {{4, 2, L' ', 0x4E}}, 12},
        {"a blank before a cell takes its foreground", {{4, 2, L' ', 0x4E}, {5, 2, L'Y', 0x4E}}, 32},
        {"neighbours share the move and the colour", {{4, 2, L'X', 0x1E}, {5, 2, L'Y', 0x1E}}, 32},
        {"a gap in a row is a relative move", {{4, 2, L'X', 0x07}, {9, 2, L'Y', 0x07}}, 28},
        {"a short gap is written again, cheaper than a move", {{4, 2, L'X', 0x07}, {6, 2, L'Y', 0x07}}, 25},
        {"a short gap in other colours is a move", {{4, 2, L'X', 0x1E}, {6, 2, L'Y', 0x1E}}, 35},
        {"colour back after a changed cell", {{4, 2, L'X', 0x1E}, {5, 2, L'Y', 0x07}}, 40},
        {"end of a row to the start of the next", {{79, 2, L'X', 0x07}, {0, 3, L'Y', 0x07}}, 27},
        {"start of a row after a cell in it", {{3, 2, L'X', 0x07}, {0, 3, L'Y', 0x07}, {1, 3, L'Z', 0x07}}, 27},
        {"down and left is line feeds and backspaces", {{5, 2, L'X', 0x07}, {4, 3, L'Y', 0x07}}, 27},
        {"down the same column is line feeds", {{10, 2, L'X', 0x07}, {10, 4, L'Y', 0x07}}, 28},
        {"far left on the next row is CHA and a line feed", {{70, 2, L'X', 0x07}, {3, 3, L'Y', 0x07}}, 30},
        {"far down is VPA", {{10, 2, L'X', 0x07}, {11, 20, L'Y', 0x07}}, 30},
        {"the next row from its start, its first cell written again", {{70, 2, L'X', 0x07}, {1, 3, L'Y', 0x07}}, 28},
        {"from the last row: up and back to the start", {{0, 20, L'X', 0x07}}, 6},
        {"reverse video and underline", {{0, 0, L'R', 0x4007}, {1, 0, L'U', 0x8007}, {2, 0, L'N', 0x07}}, 38},
        {"other high bits change nothing", {{0, 0, L' ', 0x3F07}}, 0},
        {"code 0 is shown as a space", {{0, 0, 0, 0x07}}, 0},
        {"control codes are glyphs", {{0, 0, 1, 0x07}, {1, 0, 27, 0x07}, {2, 0, 127, 0x07}}, 28},
        {"a lone surrogate and a C1 control are U+FFFD", {{0, 0, 0xD800, 0x07}, {1, 0, 0x9B, 0x07}}, 25},
        {"a wide character is U+FFFD", {{0, 0, 0x4E00, 0x07}}, 6},
    };
    for (const Case& c : cases) {
        OnScreen painted;
        // The plain picture leaves grey on black as the current colours.
        for (const Change& change : c.changes) {
            painted.picture.Set(change.column, change.row, change.unit, change.attributes);
        }
        const std::string out = painted.Next();
        EXPECT_EQ(painted.Difference(), "") << c.name;
        EXPECT_LE(out.size(), c.most) << c.name << ": " << ::testing::PrintToString(out);
        // One cell changes the screen in one step: nothing to synchronize.
        if (c.changes.size() == 1) {
            EXPECT_EQ(out.find(kBegin), std::string::npos) << c.name;
        }
    }
}

TEST(RendererTest, RunsOfBlanksAreErasedUnlessReversedOrUnderlined) {
    struct Case {
        const char* name;
        WORD attributes;
        bool erasesInBackground;
        std::string expected;
        bool oneStep;  // one erase: no synchronized update around it
    };
    const std::vector<Case> cases = {
        // ECH fills with the current background and does not move the cursor.
        {"same colours", 0x07, true, "\x1b[6G\x1b[10X", true},
        // A blank's foreground does not show: only the background changes.
        {"other colours", 0x1E, true, "\x1b[6G\x1b[44m\x1b[10X", true},
        // Erased cells take neither reverse video nor underline.
        {"reverse video", 0x4007, true, "\x1b[6G\x1b[7m          ", false},
        {"underline", 0x8007, true, "\x1b[6G\x1b[4m          ", false},
        // A terminal that erases in its own background gets the blanks.
        {"no background colour erase", 0x1E, false, "\x1b[6G\x1b[44m          ", false},
    };
    for (const Case& c : cases) {
        Painted painted;
        painted.renderer.SetErasesInBackground(c.erasesInBackground);
        for (int column = 0; column < 40; ++column) {
            painted.picture.Set(column, 3, L'x');
        }
        painted.Next();
        for (int column = 5; column < 15; ++column) {
            painted.picture.Set(column, 3, L' ', c.attributes);
        }
        EXPECT_EQ(painted.Next(), c.oneStep ? c.expected : kBegin + c.expected + kEnd) << c.name;
    }
}

TEST(TerminalTraitsTest, BackgroundColourEraseIsTerminfosButInsideTheMultiplexers) {
    constexpr TerminfoFlag kSet = TerminfoFlag::Set;
    constexpr TerminfoFlag kUnset = TerminfoFlag::Unset;
    constexpr TerminfoFlag kNone = TerminfoFlag::Unknown;
    const char* const kTmux = "/tmp/tmux-0/default,1,0";
    const char* const kSty = "1234.pts-0.host";
    struct Case {
        const char* term;
        const char* sty;
        const char* tmux;
        TerminfoFlag entry;
        bool expected;
    };
    const Case cases[] = {
        // The entry says.
        {"xterm-256color", nullptr, nullptr, kSet, true},
        {"vt100", "", "", kUnset, false},
        {"screen-256color-bce", nullptr, nullptr, kSet, true},
        // tmux and kitty erase as they should, though their entries lack bce.
        {"tmux-256color", nullptr, kTmux, kUnset, true},
        {"screen-256color", nullptr, kTmux, kUnset, true},
        {"xterm-kitty", nullptr, nullptr, kUnset, true},
        // Inside GNU screen only its own entry with bce, whatever TERM says.
        {"screen", kSty, nullptr, kUnset, false},
        {"screen-bce", kSty, nullptr, kSet, true},
        {"xterm", kSty, nullptr, kSet, false},
        {"screen", kSty, kTmux, kUnset, false},
        // No entry: guessed from TERM.
        {"screen.xterm-256color", nullptr, nullptr, kNone, false},
        {"screen", "", "", kNone, false},
        {"xterm", nullptr, nullptr, kNone, true},
        {nullptr, nullptr, nullptr, kNone, true},
        {"xterm", kSty, nullptr, kNone, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErasesInBackground(c.term, c.sty, c.tmux, c.entry), c.expected)
            << (c.term ? c.term : "(no TERM)") << " STY=" << (c.sty ? c.sty : "") << " TMUX=" << (c.tmux ? c.tmux : "")
            << " entry " << static_cast<int>(c.entry);
    }
}

TEST(RendererTest, RowsThatMovedAreScrolled) {
    // Each row's own letter over 20 cells: rewriting a moved row costs more
    // than scrolling it.
    auto fill = [](Picture& picture, int row, char letter) {
        for (int column = 0; column < 20; ++column) {
            picture.Set(column, row, static_cast<WCHAR>(letter));
        }
    };
    {
        // The whole grid up by one in a terminal its size: the screen
        // scrolls, in the terminal's colours; the new row is written and the
        // rest of it erased to the end of the line.
        OnScreen painted;
        for (int row = 0; row < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row));
        }
        painted.Next();
        for (int row = 0; row + 1 < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row + 1));
        }
        for (int column = 0; column < kWidth; ++column) {
            painted.picture.Set(column, kHeight - 1, column < 3 ? L'n' : L' ');
        }
        const std::string out = painted.Next();
        EXPECT_EQ(painted.Difference(), "");
        EXPECT_LE(out.size(), 37u) << ::testing::PrintToString(out);
    }
    {
        // Rows 5 to 10 down by one in a larger terminal: a scroll region
        // (which homes the cursor), the blank row that came in erased.
        OnScreen painted;
        painted.Resize(100, 30);
        for (int row = 0; row < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row));
        }
        painted.Next();
        for (int row = 10; row > 5; --row) {
            fill(painted.picture, row, static_cast<char>('A' + row - 1));
        }
        fill(painted.picture, 5, ' ');
        const std::string out = painted.Next();
        EXPECT_EQ(painted.Difference(), "");
        EXPECT_LE(out.size(), 49u) << ::testing::PrintToString(out);
    }
    {
        // Down by one over the whole grid in a taller terminal would push
        // the last row below the grid: a region again.
        OnScreen painted;
        painted.Resize(80, 30);
        for (int row = 0; row < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row));
        }
        painted.Next();
        for (int row = kHeight - 1; row > 0; --row) {
            fill(painted.picture, row, static_cast<char>('A' + row - 1));
        }
        fill(painted.picture, 0, ' ');
        const std::string out = painted.Next();
        EXPECT_EQ(painted.Difference(), "");
        EXPECT_LE(out.size(), 42u) << ::testing::PrintToString(out);
    }
}

TEST(RendererTest, TheHiddenCursorRestsOnItsRowAfterEveryFrame) {
    struct Case {
        const char* name;
        int columns;
        int restingRow;
        std::size_t restMost;   // bytes a new resting row alone costs today
        int column;
        int row;
        std::size_t frameMost;  // and a changed cell, from there
    };
    // The plain picture's repaint leaves the cursor after the grid's last
    // cell, on row 25.
    const std::vector<Case> cases = {
        {"up to the top row", 100, 0, 3, 4, 2, 10},
        {"already on it: no move", 100, 2, 4, 4, 2, 5},
        {"down below the grid", 100, 27, 3, 4, 2, 12},
        {"a few rows down: line feeds", 100, 4, 4, 4, 2, 9},
        // After the terminal's last column the cursor's column is not
        // known, and a move straight up keeps it so.
        {"from the last column", 80, 0, 3, 79, 3, 11},
        {"wherever the frame ended", 100, -1, 0, 4, 2, 7},
    };
    for (const Case& c : cases) {
        OnScreen painted;
        painted.Resize(c.columns, c.columns == 80 ? 25 : 30);
        painted.Next();
        painted.renderer.SetRestingRow(c.restingRow);
        // The cursor is hidden: its move alone and a frame of one cell
        // need no synchronized update.
        const std::string rest = painted.Next();
        EXPECT_LE(rest.size(), c.restMost) << c.name << ": " << ::testing::PrintToString(rest);
        EXPECT_EQ(rest.find(kBegin), std::string::npos) << c.name;
        if (c.restingRow >= 0) {
            EXPECT_EQ(painted.emulator.CursorRow(), c.restingRow) << c.name;
        }
        painted.picture.Set(c.column, c.row, L'X');
        const std::string frame = painted.Next();
        EXPECT_EQ(painted.Difference(), "") << c.name;
        EXPECT_LE(frame.size(), c.frameMost) << c.name << ": " << ::testing::PrintToString(frame);
        EXPECT_EQ(frame.find(kBegin), std::string::npos) << c.name;
        if (c.restingRow >= 0) {
            EXPECT_EQ(painted.emulator.CursorRow(), c.restingRow) << c.name;
        }
        EXPECT_EQ(painted.Next(), "") << c.name;
    }
    // A shrink below the resting row pulls it up to the new last row, as
    // xterm pulls the normal screen's cursor.
    OnScreen painted;
    painted.Resize(100, 30);
    painted.renderer.SetRestingRow(27);
    painted.Next();
    painted.Resize(100, 26);
    painted.Next();
    painted.Resize(100, 30);
    // The repaint ends on row 25 and rests one row down, not three.
    const std::string repaint = painted.Next();
    EXPECT_EQ(painted.Difference(), "");
    EXPECT_EQ(painted.emulator.CursorRow(), 25);
    EXPECT_LE(repaint.size(), 2086u);
}

TEST(RendererTest, ColourIndicesMapToTheTerminalsSixteenColours) {
    // Console index order: blue is bit 0, red bit 2; ANSI's is the reverse.
    const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int index = 0; index < 16; ++index) {
        // The first cell of a repaint sets every colour from scratch.
        Renderer renderer;
        Picture picture;
        picture.Set(0, 0, L'c', static_cast<WORD>(index | (15 - index) << 4));
        const std::string expected = "\x1b[0;" + std::to_string(foreground[index]) + ";" +
                                     std::to_string(foreground[15 - index] + 10) + "mc";
        EXPECT_NE(Render(renderer, picture).find(expected), std::string::npos) << "index " << index;
    }
}

TEST(RendererTest, ResizeAndInvalidateRepaintEverything) {
    Painted painted;
    const std::string repaint = kBegin + "\x1b[0m\x1b[H\x1b[2J";
    painted.renderer.Resize(80, 25);  // the same size: nothing to do
    EXPECT_EQ(painted.Next(), "");
    painted.renderer.Resize(100, 30);
    std::string out = painted.Next();
    EXPECT_EQ(out.compare(0, repaint.size(), repaint), 0);
    EXPECT_EQ(painted.Next(), "");
    painted.renderer.Invalidate();
    out = painted.Next();
    EXPECT_EQ(out.compare(0, repaint.size(), repaint), 0);
    // Every cell is written: 2000 spaces, one colour change.
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);
}

TEST(RendererTest, ASmallTerminalGetsTheNoticeAndNothingPastItsEdges) {
    Renderer renderer;
    renderer.Resize(40, 10);
    Picture picture;
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            picture.Set(column, row, L'#');
        }
    }
    const std::string out = Render(renderer, picture);
    EXPECT_NE(out.find("80 x 25"), std::string::npos);
    // 9 rows of 40 cells of the grid; the tenth row is the notice.
    EXPECT_EQ(std::count(out.begin(), out.end(), '#'), 9 * 40);
    EXPECT_EQ(out.find("\x1b[11"), std::string::npos) << "no move below row 10";
    picture.Set(50, 20, L'x');  // not visible: nothing to write
    EXPECT_EQ(Render(renderer, picture), "");
}

}  // namespace
