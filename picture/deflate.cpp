/*
 * Packs bytes into a zlib stream: two header bytes, one block with the fixed Huffman codes, and
 * the Adler-32 of the input. Deflate goes through the data once and greedily: it looks for the
 * longest earlier match along a chain of places with the same hash, then codes it with Match, or
 * one byte with Literal. Places enter the chains after they are coded, so a search meets earlier
 * ones only. BitWriter keeps up to 7 bits back between calls, so its Finish must run before the
 * checksum is appended. Crc32 takes no part in this.
 */
#include "picture/deflate.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
// How many earlier places with the same three bytes are tried.
constexpr int kChainLimit = 64;

// Bits low first, Huffman codes high bit first, as DEFLATE packs them.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out(out) {}
    void Bits(std::uint32_t value, int count) {
        // `value` must have no bits above `count`, or they would spoil what follows. At most 7
        // bits wait here and 13 is the largest count passed, so 32 bits are enough.
        buffer |= value << filled;
        filled += count;
        while (filled >= 8) {
            out.push_back(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            filled -= 8;
        }
    }
    void Code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) {
            // Turned round because Bits sends the lowest bit first: code 1 of length 5 becomes 16.
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        }
        Bits(reversed, length);
    }
    void Finish() {
        if (filled > 0) {
            out.push_back(static_cast<char>(buffer & 0xFF));
        }
        buffer = 0;
        filled = 0;
    }

private:
    std::string& out;
    std::uint32_t buffer = 0;
    int filled = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void Literal(BitWriter& bits, int symbol) {
    // Symbols below 256 are bytes, 256 ends the block, higher ones are match lengths. 65 becomes
    // 0x71 in 8 bits, 255 becomes 0x1FF in 9, and 256 becomes 0 in 7.
    if (symbol < 144) {
        bits.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        bits.Code(symbol - 256, 7);
    } else {
        bits.Code(0xC0 + symbol - 280, 8);
    }
}

// Entry i is the shortest length of symbol 257 + i; the extra bits of the next table count up from
// it. The distance tables work the same way.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Searches down for the last base that is not too large. Length 20 gives entry 12 (base 19), so
// symbol 269 and a 1 in 2 extra bits; distance 100 gives 13 (base 97) and a 3 in 5 extra bits.
// `length` must be 3 to 258 and `distance` 1 to 32768, or the search or the extra bits would leave
// their range.
void Match(BitWriter& bits, int length, int distance) {
    int code = 28;
    while (kLengthBase[code] > length) {
        --code;
    }
    Literal(bits, 257 + code);
    bits.Bits(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    int d = 29;
    while (kDistanceBase[d] > distance) {
        --d;
    }
    bits.Code(static_cast<std::uint32_t>(d), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// Reads three bytes, so the caller checks that they exist. Different bytes may share a hash; that
// costs time only, as matches are compared byte by byte.
std::uint32_t Hash(const std::uint8_t* p) {
    return ((std::uint32_t{p[0]} << 10) ^ (std::uint32_t{p[1]} << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    // The inversions here and at the return cancel between calls, so an earlier result passed as
    // `crc` carries on over the next piece; a fresh sum starts from 0.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        // Reduced at each step, which keeps both sums within the 16 bits they get in the result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string Deflate(const std::vector<std::uint8_t>& data) {
    std::string out;
    out.push_back(0x78);  // 32 KiB window, deflate
    // A zlib header read as one number must divide by 31: 0x7801 is 30721, 31 times 991.
    out.push_back(0x01);  // fastest; the header's check bits
    BitWriter bits(out);
    bits.Bits(1, 1);  // the one and last block
    bits.Bits(1, 2);  // fixed Huffman codes
    const int size = static_cast<int>(data.size());
    // `head` holds the latest place of each hash, `previous` the place before it with the same
    // hash, in a ring of the window's size; -1 means none.
    std::vector<int> head(1 << kHashBits, -1);
    std::vector<int> previous(kWindow, -1);
    int i = 0;
    auto insert = [&](int at) {
        if (at + kMinMatch <= size) {
            const std::uint32_t h = Hash(&data[static_cast<std::size_t>(at)]);
            previous[at % kWindow] = head[h];
            head[h] = at;
        }
    };
    while (i < size) {
        int bestLength = 0;
        int bestDistance = 0;
        if (i + kMinMatch <= size) {
            int candidate = head[Hash(&data[static_cast<std::size_t>(i)])];
            const int limit = std::min(kMaxMatch, size - i);
            for (int tries = 0; candidate >= 0 && i - candidate <= kWindow && tries < kChainLimit; ++tries) {
                int length = 0;
                // The match may run on past `i` into the bytes being coded: "aaaaa" becomes one
                // literal and a match of length 4 at distance 1, which a reader rebuilds as it
                // copies.
                while (length < limit && data[static_cast<std::size_t>(candidate + length)] ==
                                             data[static_cast<std::size_t>(i + length)]) {
                    ++length;
                }
                // Strictly longer, so of equal matches the first one met wins, which is the
                // nearest and needs no more distance bits.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                    if (length == limit) {
                        break;
                    }
                }
                // A link must lead further back, so the walk ends; -1 stops the loop.
                const int earlier = previous[candidate % kWindow];
                candidate = earlier < candidate ? earlier : -1;
            }
        }
        if (bestLength >= kMinMatch) {
            Match(bits, bestLength, bestDistance);
            // The places inside the match are entered too, so that later matches can start there.
            for (int k = 0; k < bestLength; ++k) {
                insert(i + k);
            }
            i += bestLength;
        } else {
            Literal(bits, data[static_cast<std::size_t>(i)]);
            insert(i);
            ++i;
        }
    }
    // Empty input comes straight here: the block holds this symbol alone and the checksum is 1.
    Literal(bits, 256);  // end of block
    bits.Finish();
    const std::uint32_t adler = Adler32(data);
    // High byte first, unlike the bits before it.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((adler >> shift) & 0xFF));
    }
    return out;
}
