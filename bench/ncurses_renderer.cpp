#include "bench/ncurses_renderer.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <unistd.h>

#include <cwchar>

namespace {

// The console's colour index has blue in bit 0 and red in bit 2; curses
// colour numbers have them the other way round.
short CursesColour(int index) {
    return static_cast<short>(((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0) |
                              (index & 8));
}

}  // namespace

// Console attribute 0 (black on black) as a pair where pair 0 is the
// terminal's own colours.
constexpr short kBlackPair = 256;

NcursesRenderer::NcursesRenderer(int terminalFd, const char* terminalType, bool defaultColours)
    : output(fdopen(dup(terminalFd), "w")),
      input(fdopen(dup(terminalFd), "r")),
      terminal(nullptr),
      defaultColours(defaultColours) {
    terminal = newterm(terminalType, output, input);
    set_term(terminal);
    raw();
    noecho();
    curs_set(0);
    // Every allowed optimisation: hardware scrolling and line insertion,
    // and no cursor restored after a refresh (the host hides it too).
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    start_color();
    // Colour pair n is the console attribute n: foreground + 16 x
    // background; pair 0, which curses fixes, is made black on black.
    if (defaultColours) {
        use_default_colors();
        init_pair(kBlackPair, COLOR_BLACK, COLOR_BLACK);
    } else {
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    }
    for (int attribute = 1; attribute < 256; ++attribute) {
        init_pair(static_cast<short>(attribute), CursesColour(attribute & 15),
                  CursesColour(attribute >> 4));
    }
    refresh();
}

NcursesRenderer::~NcursesRenderer() {
    set_term(terminal);
    endwin();
    delscreen(terminal);
    std::fclose(output);
    std::fclose(input);
}

void NcursesRenderer::Put(const CHAR_INFO* cells, int width, int height) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const CHAR_INFO& cell = cells[row * width + column];
            const wchar_t character = cell.Char.UnicodeChar == 0 ? L' ' : cell.Char.UnicodeChar;
            const int pair = cell.Attributes & 0xFF;
            if (defaultColours) {
                // Pairs past 255 do not fit in a chtype.
                const wchar_t text[2] = {character, L'\0'};
                cchar_t wide;
                setcchar(&wide, text, A_NORMAL, pair == 0 ? kBlackPair : static_cast<short>(pair), nullptr);
                mvadd_wch(row, column, &wide);
            } else if (character < 0x80) {
                mvaddch(row, column, static_cast<chtype>(character) | COLOR_PAIR(pair));
            } else {
                const wchar_t text[2] = {character, L'\0'};
                cchar_t wide;
                setcchar(&wide, text, A_NORMAL, static_cast<short>(pair), nullptr);
                mvadd_wch(row, column, &wide);
            }
        }
    }
}

void NcursesRenderer::Refresh() {
    refresh();
}
