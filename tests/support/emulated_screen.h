// A terminal emulator's screen (libvterm), to read what the program's bytes
// really show: the renderer's tests, its fuzz target and the benchmarks
// feed it bytes and read its cells back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <vterm.h>
}

#include "platform/api/windows_console_api.h"

// The terminal's colour number of a console colour index: the console has
// blue in bit 0, the terminal red.
int TerminalColour(int consoleIndex);

class EmulatedScreen {
public:
    // A terminal as it comes up, in UTF-8 or eight bits a character.
    EmulatedScreen(int columns, int rows, bool utf8 = true);
    ~EmulatedScreen();
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;

    void Feed(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }
    void Feed(const char* bytes, std::size_t length);
    void Resize(int columns, int rows);
    // What the terminal would send back (answers to queries) goes to
    // `answer`, called with `context`; by default it is dropped.
    void SendAnswersTo(void (*answer)(const char* bytes, std::size_t length, void* context), void* context);

    VTermScreenCell Cell(int column, int row) const;
    int CursorRow() const;
    // Whether the top left shows `cells` (characters and both colours);
    // if not, `difference` says where and how.
    bool Shows(const CHAR_INFO* cells, int width, int height, std::string& difference) const;

private:
    VTerm* terminal;
    VTermScreen* screen;
};
