// Pictures to terminal bytes, as a pure function: exact bytes for the
// small cases where the fewest bytes matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/render/renderer.h"
#include "platform/terminal/render/terminal_traits.h"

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
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"one cell, same colours", {{4, 2, L'X', 0x07}}, "\x1b[3;5HX"},
        {"first column", {{0, 7, L'X', 0x07}}, "\x1b[8HX"},
        {"one cell, both colours", {{4, 2, L'X', 0x1E}}, "\x1b[3;5H\x1b[93;44mX"},
        {"one cell, background only", {{4, 2, L'X', 0x47}}, "\x1b[3;5H\x1b[41mX"},
        // A blank shows no foreground: its own is not sent, the pen's
        // stays, unless the cell written next wants another.
        {"a blank in other colours changes the background alone", {{4, 2, L' ', 0x4E}}, "\x1b[3;5H\x1b[41m "},
        {"a blank before a cell takes its foreground", {{4, 2, L' ', 0x4E}, {5, 2, L'Y', 0x4E}},
         "\x1b[3;5H\x1b[93;41m Y"},
        {"neighbours share the move and the colour",
         {{4, 2, L'X', 0x1E}, {5, 2, L'Y', 0x1E}}, "\x1b[3;5H\x1b[93;44mXY"},
        {"a gap in a row is a relative move", {{4, 2, L'X', 0x07}, {9, 2, L'Y', 0x07}}, "\x1b[3;5HX\x1b[4CY"},
        {"a short gap is written again, cheaper than a move", {{4, 2, L'X', 0x07}, {6, 2, L'Y', 0x07}},
         "\x1b[3;5HX Y"},
        {"a short gap in other colours is a move", {{4, 2, L'X', 0x1E}, {6, 2, L'Y', 0x1E}},
         "\x1b[3;5H\x1b[93;44mX\x1b[CY"},
        {"colour back after a changed cell",
         {{4, 2, L'X', 0x1E}, {5, 2, L'Y', 0x07}}, "\x1b[3;5H\x1b[93;44mX\x1b[37;40mY"},
        {"end of a row to the start of the next", {{79, 2, L'X', 0x07}, {0, 3, L'Y', 0x07}},
         "\x1b[3;80HX\r\nY"},
        {"start of a row after a cell in it", {{3, 2, L'X', 0x07}, {0, 3, L'Y', 0x07}, {1, 3, L'Z', 0x07}},
         "\x1b[3;4HX\r\nYZ"},
        {"down and left is line feeds and backspaces", {{5, 2, L'X', 0x07}, {4, 3, L'Y', 0x07}},
         "\x1b[3;6HX\b\b\nY"},
        {"down the same column is line feeds", {{10, 2, L'X', 0x07}, {10, 4, L'Y', 0x07}},
         "\x1b[3;11HX\b\n\nY"},
        {"far left on the next row is CHA and a line feed", {{70, 2, L'X', 0x07}, {3, 3, L'Y', 0x07}},
         "\x1b[3;71HX\x1b[4G\nY"},
        {"far down is VPA", {{10, 2, L'X', 0x07}, {11, 20, L'Y', 0x07}}, "\x1b[3;11HX\x1b[21dY"},
        {"the next row from its start, its first cell written again",
         {{70, 2, L'X', 0x07}, {1, 3, L'Y', 0x07}}, "\x1b[3;71HX\r\n Y"},
        {"from the last row: up and back to the start", {{0, 20, L'X', 0x07}}, "\r\x1b[4AX"},
        {"reverse video and underline", {{0, 0, L'R', 0x4007}, {1, 0, L'U', 0x8007}, {2, 0, L'N', 0x07}},
         "\x1b[H\x1b[7mR\x1b[27;4mU\x1b[24mN"},
        {"other high bits change nothing", {{0, 0, L' ', 0x3F07}}, ""},
        {"code 0 is shown as a space", {{0, 0, 0, 0x07}}, ""},
        {"control codes are glyphs", {{0, 0, 1, 0x07}, {1, 0, 27, 0x07}, {2, 0, 127, 0x07}},
         "\x1b[H\xe2\x98\xba\xe2\x86\x90\xe2\x8c\x82"},
        {"a lone surrogate and a C1 control are U+FFFD", {{0, 0, 0xD800, 0x07}, {1, 0, 0x9B, 0x07}},
         "\x1b[H\xef\xbf\xbd\xef\xbf\xbd"},
        {"a wide character is U+FFFD", {{0, 0, 0x4E00, 0x07}}, "\x1b[H\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        Painted painted;
        // The plain picture leaves grey on black as the current colours.
        for (const Change& change : c.changes) {
            painted.picture.Set(change.column, change.row, change.unit, change.attributes);
        }
        const std::string out = painted.Next();
        // One cell changes the screen in one step: nothing to synchronize.
        const bool oneStep = c.changes.size() == 1;
        EXPECT_EQ(out, c.expected.empty() || oneStep ? c.expected : kBegin + c.expected + kEnd) << c.name;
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

TEST(TerminalTraitsTest, BackgroundColourEraseIsAssumedExceptUnderGnuScreen) {
    struct Case {
        const char* term;
        const char* sty;
        const char* tmux;
        bool expected;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, true},
        {"tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", true},
        // tmux under an older TERM of the screen family erases as it should.
        {"screen-256color", nullptr, "/tmp/tmux-0/default,1,0", true},
        {"screen", nullptr, nullptr, false},
        {"screen.xterm-256color", nullptr, nullptr, false},
        // Inside GNU screen whatever TERM says.
        {"xterm", "1234.pts-0.host", nullptr, false},
        {nullptr, nullptr, nullptr, true},
        {"screen", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErasesInBackground(c.term, c.sty, c.tmux), c.expected)
            << (c.term ? c.term : "(no TERM)") << " STY=" << (c.sty ? c.sty : "") << " TMUX=" << (c.tmux ? c.tmux : "");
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
        Painted painted;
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
        EXPECT_EQ(painted.Next(), kBegin + "\x1b[m\x1b[S\r\x1b[37;40mnnn\x1b[K" + kEnd);
    }
    {
        // Rows 5 to 10 down by one in a larger terminal: a scroll region
        // (which homes the cursor), the blank row that came in erased.
        Painted painted;
        painted.renderer.Resize(100, 30);
        for (int row = 0; row < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row));
        }
        painted.Next();
        for (int row = 10; row > 5; --row) {
            fill(painted.picture, row, static_cast<char>('A' + row - 1));
        }
        fill(painted.picture, 5, ' ');
        EXPECT_EQ(painted.Next(), kBegin + "\x1b[m\x1b[6;11r\x1b[T\x1b[r\x1b[6d\x1b[37;40m\x1b[80X" + kEnd);
    }
    {
        // Down by one over the whole grid in a taller terminal would push
        // the last row below the grid: a region again.
        Painted painted;
        painted.renderer.Resize(80, 30);
        for (int row = 0; row < kHeight; ++row) {
            fill(painted.picture, row, static_cast<char>('A' + row));
        }
        painted.Next();
        for (int row = kHeight - 1; row > 0; --row) {
            fill(painted.picture, row, static_cast<char>('A' + row - 1));
        }
        fill(painted.picture, 0, ' ');
        EXPECT_EQ(painted.Next(), kBegin + "\x1b[m\x1b[;25r\x1b[T\x1b[r\x1b[37;40m\x1b[K" + kEnd);
    }
}

TEST(RendererTest, TheHiddenCursorRestsOnItsRowAfterEveryFrame) {
    struct Case {
        const char* name;
        int columns;
        int restingRow;
        std::string rest;      // what a new resting row alone sends
        int column;
        int row;
        std::string expected;  // a changed cell, from there
    };
    // The plain picture's repaint leaves the cursor after the grid's last
    // cell, on row 25.
    const std::vector<Case> cases = {
        {"up to the top row", 100, 0, "\x1b[d", 4, 2, "\x1b[5G\n\nX\x1b[d"},
        {"already on it: no move", 100, 2, "\x1b[3d", 4, 2, "\x1b[5GX"},
        {"down below the grid", 100, 27, "\n\n\n", 4, 2, "\x1b[3;5HX\x1b[28d"},
        {"a few rows down: line feeds", 100, 4, "\x1b[5d", 4, 2, "\x1b[3;5HX\n\n"},
        // After the terminal's last column the cursor's column is not
        // known, and a move straight up keeps it so.
        {"from the last column", 80, 0, "\x1b[d", 79, 3, "\x1b[4;80HX\x1b[d"},
        {"wherever the frame ended", 100, -1, "", 4, 2, "\x1b[3;5HX"},
    };
    for (const Case& c : cases) {
        Painted painted;
        painted.renderer.Resize(c.columns, c.columns == 80 ? 25 : 30);
        painted.Next();
        painted.renderer.SetRestingRow(c.restingRow);
        // The cursor is hidden: its move alone and a frame of one cell
        // need no synchronized update.
        EXPECT_EQ(painted.Next(), c.rest) << c.name;
        painted.picture.Set(c.column, c.row, L'X');
        EXPECT_EQ(painted.Next(), c.expected) << c.name;
        EXPECT_EQ(painted.Next(), "") << c.name;
    }
    // A shrink below the resting row pulls it up to the new last row, as
    // xterm pulls the normal screen's cursor.
    Painted painted;
    painted.renderer.Resize(100, 30);
    painted.renderer.SetRestingRow(27);
    painted.Next();
    painted.renderer.Resize(100, 26);
    painted.Next();
    painted.renderer.Resize(100, 30);
    // The repaint ends on row 25 and goes one row down, not three.
    const std::string repaint = painted.Next();
    EXPECT_EQ(repaint.substr(repaint.size() - kEnd.size() - 2), " \n" + kEnd);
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
