#include "bench/emulated_screen.h"

#include <vterm.h>

namespace {

// The terminal colour number of a console colour index (red and blue
// change places).
int TerminalColour(int index) {
    return ((index & 4) != 0 ? 1 : 0) | (index & 2) | ((index & 1) != 0 ? 4 : 0) | (index & 8);
}

bool IsIndex(const VTermColor& colour, int index) {
    return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == index;
}

}  // namespace

EmulatedScreen::EmulatedScreen(int columns, int rows)
    : terminal(vterm_new(rows, columns)), screen(nullptr) {
    vterm_set_utf8(terminal, 1);
    screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    Feed("\x1b[30;40m\x1b[2J\x1b[0m");
}

EmulatedScreen::~EmulatedScreen() {
    vterm_free(terminal);
}

void EmulatedScreen::Feed(const std::string& bytes) {
    vterm_input_write(terminal, bytes.data(), bytes.size());
}

bool EmulatedScreen::Shows(const CHAR_INFO* cells, int width, int height,
                           std::string& difference) const {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const CHAR_INFO& wanted = cells[row * width + column];
            VTermScreenCell shown;
            vterm_screen_get_cell(screen, VTermPos{row, column}, &shown);
            const std::uint32_t character = wanted.Char.UnicodeChar == 0 ? ' ' : wanted.Char.UnicodeChar;
            const std::uint32_t shownCharacter = shown.chars[0] == 0 ? ' ' : shown.chars[0];
            if (shownCharacter != character ||
                !IsIndex(shown.fg, TerminalColour(wanted.Attributes & 0x0F)) ||
                !IsIndex(shown.bg, TerminalColour((wanted.Attributes >> 4) & 0x0F))) {
                difference = "column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1) +
                             ": wanted '" + static_cast<char>(character) + "' attribute " +
                             std::to_string(wanted.Attributes) + ", shown U+" + std::to_string(shownCharacter);
                return false;
            }
        }
    }
    return true;
}
