// Writes gridhost-constants.js, what the page must know of the program to
// read its picture and write its input: the grid's size, where the words
// of the shared picture, of the input ring and of an event lie, and the
// console's codes that the page writes into events or reads from cells,
// and the C library's open flags that the page reads off the files the
// program opens.
// The web build compiles this with the program's own compiler and runs it,
// so that the page's offsets are the program's and no copy is kept by hand.
#include <fcntl.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/api/windows_console_api.h"
#include "platform/api/grid_size.h"
#include "platform/api/key_names.h"
#include "platform/web/page_visibility.h"
#include "platform/web/shared_display.h"
#include "platform/web/shared_input.h"

namespace {

constexpr std::size_t kWord = 4;  // the page reads and writes 32-bit words

// The word at which a field of the shared memory starts.
constexpr long Word(std::size_t offset) {
    return static_cast<long>(offset / kWord);
}

static_assert(offsetof(SharedDisplay, cells) % kWord == 0 && sizeof(SharedDisplay::cells[0]) == kWord,
              "the cells are words");
static_assert(offsetof(SharedInput, events) % kWord == 0 && sizeof(PageEvent) % kWord == 0,
              "the events are whole words");

struct Constant {
    const char* name;
    long value;
};

const Constant kConstants[] = {
    {"COLUMNS", kGridColumns},
    {"ROWS", kGridRows},
    {"RING_EVENTS", kInputRingEvents},
    {"EVENT_WORDS", Word(sizeof(PageEvent))},
    {"CELL_ATTRIBUTE_SHIFT", kCellAttributeShift},
    {"KEY_EVENT", KEY_EVENT},
    {"MOUSE_EVENT", MOUSE_EVENT},
    {"FROM_LEFT_1ST_BUTTON_PRESSED", FROM_LEFT_1ST_BUTTON_PRESSED},
    {"RIGHTMOST_BUTTON_PRESSED", RIGHTMOST_BUTTON_PRESSED},
    {"FROM_LEFT_2ND_BUTTON_PRESSED", FROM_LEFT_2ND_BUTTON_PRESSED},
    {"MOUSE_MOVED", MOUSE_MOVED},
    {"DOUBLE_CLICK", DOUBLE_CLICK},
    {"MOUSE_WHEELED", MOUSE_WHEELED},
    {"MOUSE_HWHEELED", MOUSE_HWHEELED},
    {"WHEEL_DELTA", WHEEL_DELTA},
    {"RIGHT_ALT_PRESSED", RIGHT_ALT_PRESSED},
    {"LEFT_ALT_PRESSED", LEFT_ALT_PRESSED},
    {"RIGHT_CTRL_PRESSED", RIGHT_CTRL_PRESSED},
    {"LEFT_CTRL_PRESSED", LEFT_CTRL_PRESSED},
    {"SHIFT_PRESSED", SHIFT_PRESSED},
    {"NUMLOCK_ON", NUMLOCK_ON},
    {"SCROLLLOCK_ON", SCROLLLOCK_ON},
    {"CAPSLOCK_ON", CAPSLOCK_ON},
    {"ENHANCED_KEY", ENHANCED_KEY},
    {"VK_RETURN", VK_RETURN},
    {"VK_ESCAPE", VK_ESCAPE},
    {"VK_NUMPAD0", VK_NUMPAD0},
    {"COMMON_LVB_REVERSE_VIDEO", COMMON_LVB_REVERSE_VIDEO},
    {"COMMON_LVB_UNDERSCORE", COMMON_LVB_UNDERSCORE},
    {"O_WRONLY", O_WRONLY},
    {"O_RDWR", O_RDWR},
    {"O_TRUNC", O_TRUNC},
};

const Constant kDisplayWords[] = {
    {"sequence", Word(offsetof(SharedDisplay, sequence))},
    {"cells", Word(offsetof(SharedDisplay, cells))},
};

const Constant kVisibilityWords[] = {
    {"hidden", Word(offsetof(PageVisibility, hidden))},
};

const Constant kRingWords[] = {
    {"written", Word(offsetof(SharedInput, written))},
    {"read", Word(offsetof(SharedInput, read))},
    {"events", Word(offsetof(SharedInput, events))},
};

const Constant kEventWords[] = {
    {"eventType", Word(offsetof(PageEvent, eventType))},
    {"keyDown", Word(offsetof(PageEvent, keyDown))},
    {"virtualKey", Word(offsetof(PageEvent, virtualKey))},
    {"character", Word(offsetof(PageEvent, character))},
    {"column", Word(offsetof(PageEvent, column))},
    {"row", Word(offsetof(PageEvent, row))},
    {"buttonState", Word(offsetof(PageEvent, buttonState))},
    {"eventFlags", Word(offsetof(PageEvent, eventFlags))},
    {"controlKeyState", Word(offsetof(PageEvent, controlKeyState))},
};

// A group of words as an object of its own, by the fields' names.
template <std::size_t N>
void AppendWords(std::string& text, const char* name, const char* comment, const Constant (&fields)[N]) {
    text += "  // " + std::string(comment) + "\n";
    text += "  " + std::string(name) + ": Object.freeze({";
    const char* separator = " ";
    for (const Constant& field : fields) {
        text += separator + std::string(field.name) + ": " + std::to_string(field.value);
        separator = ", ";
    }
    text += " }),\n";
}

std::string Script() {
    std::string text =
        "// Written by the web build (platform/web/write_page_constants.cpp) from the\n"
        "// program's own definitions.\n"
        "\"use strict\";\n"
        "\n"
        "var GridhostConstants = Object.freeze({\n";
    for (const Constant& constant : kConstants) {
        text += "  " + std::string(constant.name) + ": " + std::to_string(constant.value) + ",\n";
    }
    AppendWords(text, "DISPLAY", "the shared picture's words, from its address", kDisplayWords);
    AppendWords(text, "VISIBILITY", "the page's visibility word, from its address", kVisibilityWords);
    AppendWords(text, "RING", "the input ring's words, from its address", kRingWords);
    AppendWords(text, "EVENT", "an event's words, from its first", kEventWords);
    // The key names of the gridhost module, with their virtual keys.
    text += "  // the gridhost module's key names, each with its virtual key\n  KEYS: Object.freeze({";
    const char* separator = " ";
    for (const KeyName& key : kKeyNames) {
        text += separator + std::string("\"") + key.name + "\": " + std::to_string(key.virtualKey);
        separator = ", ";
    }
    text += " }),\n";
    return text + "});\n";
}

}  // namespace

// gridhost_page_constants OUT_FILE
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gridhost_page_constants OUT_FILE\n");
        return 2;
    }
    const std::string text = Script();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
