// UTF-8 read a byte at a time, as the terminal's input arrives and as the
// gridhost module's text call paints: each byte completes a character,
// needs more, or shows that the bytes so far are no UTF-8 (a stray
// continuation, a character broken off, an overlong form, a surrogate,
// beyond U+10FFFF).
#pragma once

#include <cstdint>

class Utf8Reader {
public:
    static constexpr std::uint32_t kMore = 0xFFFFFFFE;
    static constexpr std::uint32_t kNotUtf8 = 0xFFFFFFFF;

    // The character `byte` completes, kMore, or kNotUtf8. A byte that
    // breaks off a character begun before gives kNotUtf8 for that
    // character and is not taken: feed it again.
    std::uint32_t Feed(unsigned char byte) {
        brokeOff = false;
        if ((byte & 0xC0) == 0x80) {
            if (left == 0) {
                return kNotUtf8;
            }
            character = character << 6 | (byte & 0x3Fu);
            if (--left > 0) {
                return kMore;
            }
            const bool valid = character >= least && character <= 0x10FFFF &&
                               (character < 0xD800 || character >= 0xE000);
            return valid ? character : kNotUtf8;
        }
        if (left > 0) {
            left = 0;
            brokeOff = true;
            return kNotUtf8;
        }
        if (byte < 0x80) {
            return byte;
        }
        if (byte >= 0xC2 && byte < 0xE0) {
            Start(1, byte & 0x1Fu, 0x80);
        } else if (byte >= 0xE0 && byte < 0xF0) {
            Start(2, byte & 0x0Fu, 0x800);
        } else if (byte >= 0xF0 && byte < 0xF5) {
            Start(3, byte & 0x07u, 0x10000);
        } else {
            return kNotUtf8;
        }
        return kMore;
    }
    // The last byte fed broke a character off and was not taken.
    bool BrokeOff() const { return brokeOff; }
    // Inside a character.
    bool Inside() const { return left > 0; }
    void Reset() { left = 0; }

private:
    void Start(int more, std::uint32_t bits, std::uint32_t smallest) {
        left = more;
        character = bits;
        least = smallest;
    }

    int left = 0;
    bool brokeOff = false;
    std::uint32_t character = 0;
    std::uint32_t least = 0;
};
