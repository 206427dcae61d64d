/*
 * Trims white space and measures one UTF-8 sequence at a time, judging by byte values alone,
 * whatever the locale.
 */
#include "pack/name_text.h"

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::size_t PrintableSequence(const std::string& text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length: 0xe2 >> 4 is 14, so three bytes.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size() || c < 0x20 || c == 0x7f) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) >> 6) != 2) {
            return 0;
        }
    }
    // U+0080 to U+009F are c2 80 to c2 9f; c2 a0 passes.
    const bool c1 = c == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
    return c1 ? 0 : length;
}
