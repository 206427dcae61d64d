// The few ways a recording writes a number: unsigned LEB128 varints (seven
// bits a byte, the low ones first), zigzag for signed ones, and fixed-width
// little-endian words. Writing appends to a string; reading advances a
// cursor and says false, moving nothing, when the bytes end too soon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace recording {

inline void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

inline std::uint64_t Zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

inline std::int64_t Unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

inline void PutSigned(std::string& out, std::int64_t value) {
    PutVarint(out, Zigzag(value));
}

inline void PutWord(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

inline void PutDouble(std::string& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(out, bits, 8);
}

inline void PutText(std::string& out, const std::string& text) {
    PutVarint(out, text.size());
    out += text;
}

// Reads what the Put functions wrote, from `at` up to `end`.
struct ByteCursor {
    const unsigned char* at;
    const unsigned char* end;
    // Set once a read failed for want of bytes (not for what they held).
    bool ranOut = false;

    bool Byte(unsigned char& value) {
        if (at == end) {
            ranOut = true;
            return false;
        }
        value = *at++;
        return true;
    }

    bool Varint(std::uint64_t& value) {
        std::uint64_t result = 0;
        const unsigned char* p = at;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p == end) {
                ranOut = true;
                return false;
            }
            const unsigned char byte = *p++;
            // The tenth byte holds the top bit alone; more is no varint.
            if (shift == 63 && byte > 1) {
                return false;
            }
            result |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                at = p;
                value = result;
                return true;
            }
        }
        return false;
    }

    bool Signed(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!Varint(raw)) {
            return false;
        }
        value = Unzigzag(raw);
        return true;
    }

    bool Word(std::uint64_t& value, int bytes) {
        if (end - at < bytes) {
            ranOut = true;
            return false;
        }
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{at[i]} << (8 * i);
        }
        at += bytes;
        return true;
    }

    bool Double(double& value) {
        std::uint64_t bits = 0;
        if (!Word(bits, 8)) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    // A text of at most `limit` bytes.
    bool Text(std::string& text, std::uint64_t limit) {
        const unsigned char* start = at;
        std::uint64_t length = 0;
        if (!Varint(length) || length > limit || static_cast<std::uint64_t>(end - at) < length) {
            ranOut = ranOut || (length <= limit && static_cast<std::uint64_t>(end - at) < length);
            at = start;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
        at += length;
        return true;
    }
};

}  // namespace recording
