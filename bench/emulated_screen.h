// A terminal emulator's screen (libvterm), to show that a frame of bytes
// really turns one picture into the next.
#pragma once

#include <string>

#include "platform/api/console_api.h"

struct VTerm;
struct VTermScreen;

class EmulatedScreen {
public:
    // A UTF-8 terminal, all black: every cell a space, black on black.
    EmulatedScreen(int columns, int rows);
    ~EmulatedScreen();
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;

    void Feed(const std::string& bytes);
    // Whether the top left shows `cells` (characters and both colours);
    // if not, `difference` says where and how.
    bool Shows(const CHAR_INFO* cells, int width, int height, std::string& difference) const;

private:
    VTerm* terminal;
    VTermScreen* screen;
};
