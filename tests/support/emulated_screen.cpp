#include "tests/support/emulated_screen.h"

namespace {

bool IsIndex(const VTermColor& colour, int index) {
    return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == index;
}

}  // namespace

int TerminalColour(int consoleIndex) {
    return (consoleIndex & 8) | ((consoleIndex & 4) >> 2) | (consoleIndex & 2) | ((consoleIndex & 1) << 2);
}

EmulatedScreen::EmulatedScreen(int columns, int rows, bool utf8)
    : terminal(vterm_new(rows, columns)), screen(nullptr) {
    vterm_set_utf8(terminal, utf8 ? 1 : 0);
    screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
}

EmulatedScreen::~EmulatedScreen() {
    vterm_free(terminal);
}

void EmulatedScreen::Feed(const char* bytes, std::size_t length) {
    vterm_input_write(terminal, bytes, length);
}

void EmulatedScreen::Resize(int columns, int rows) {
    vterm_set_size(terminal, rows, columns);
}

void EmulatedScreen::SendAnswersTo(void (*answer)(const char* bytes, std::size_t length, void* context),
                                   void* context) {
    vterm_output_set_callback(terminal, answer, context);
}

VTermScreenCell EmulatedScreen::Cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    return cell;
}

int EmulatedScreen::CursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &position);
    return position.row;
}

bool EmulatedScreen::Shows(const CHAR_INFO* cells, int width, int height, std::string& difference) const {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const CHAR_INFO& wanted = cells[row * width + column];
            const VTermScreenCell shown = Cell(column, row);
            const std::uint32_t character = wanted.Char.UnicodeChar == 0 ? ' ' : wanted.Char.UnicodeChar;
            const std::uint32_t shownCharacter = shown.chars[0] == 0 ? ' ' : shown.chars[0];
            if (shownCharacter != character || !IsIndex(shown.fg, TerminalColour(wanted.Attributes & 0x0F)) ||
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
