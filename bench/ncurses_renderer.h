// The reference renderer: ncurses (wide-character build) driving a terminal
// on a file descriptor, as a program written on it would: the whole picture
// put into stdscr each frame, then one refresh, so that ncurses' own
// optimisation decides what goes out.
#pragma once

#include <cstdio>

#include "platform/api/windows_console_api.h"

struct screen;

class NcursesRenderer {
public:
    // Takes the terminal `terminalFd` (not owned) as `terminalType`. With
    // `defaultColours`, the screen outside the grid keeps the terminal's
    // own colours (use_default_colors) and the grid's black is a colour
    // pair of its own; otherwise the terminal's colours are taken to be
    // black on black, which the grid's black then is.
    NcursesRenderer(int terminalFd, const char* terminalType, bool defaultColours = false);
    ~NcursesRenderer();
    NcursesRenderer(const NcursesRenderer&) = delete;
    NcursesRenderer& operator=(const NcursesRenderer&) = delete;

    // Puts the picture into stdscr (what a program's drawing calls do)...
    void Put(const CHAR_INFO* cells, int width, int height);
    // ...and sends it to the terminal.
    void Refresh();
    void Render(const CHAR_INFO* cells, int width, int height) {
        Put(cells, width, height);
        Refresh();
    }

private:
    std::FILE* output;
    std::FILE* input;
    screen* terminal;
    bool defaultColours;
};
