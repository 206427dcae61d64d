// Rows of shown cells, each one 32-bit word (code unit in the low half,
// attributes in the high half), taken four at a time in the compiler's
// vector registers: the renderer's per-cell loops, where a frame's cost
// is. Pure functions of words.
#pragma once

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace cell_words {

using Words = std::uint32_t __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;

inline Words Load(const std::uint32_t* words) {
    Words v;
    std::memcpy(&v, words, sizeof v);
    return v;
}

inline bool Any(Mask mask) {
#ifdef __SSE2__
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(mask)) != 0;
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
#endif
}

// Copies `count` words from `from` to `to` keeping only the bits of
// `keep`, and of a word whose bits of `blankTest` are then a space (0x20)
// not those of `blankDrops` either; returns how many then differ from
// `other`, counts in `blanks` those whose low half is a space, and sets
// `outside` when a word's low half is not printable ASCII (0x20 to 0x7E).
inline int TakeMasked(const std::uint32_t* from, std::uint32_t keep, std::uint32_t blankTest,
                      std::uint32_t blankDrops, const std::uint32_t* other, std::uint32_t* to, int count,
                      int& blanks, bool& outside) {
    Mask differ = {0, 0, 0, 0};
    Mask blank = {0, 0, 0, 0};
    Mask odd = {0, 0, 0, 0};
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Words cell = Load(from + i) & keep;
        const Words code = cell & 0xFFFF;
        // Below 0x20 wraps round to large.
        odd |= (code - 0x20) > 0x5E;
        blank -= code == 0x20;
        cell &= ~(reinterpret_cast<Words>((cell & blankTest) == 0x20) & blankDrops);
        differ -= cell != Load(other + i);
        std::memcpy(to + i, &cell, sizeof cell);
    }
    int changes = differ[0] + differ[1] + differ[2] + differ[3];
    int spaces = blank[0] + blank[1] + blank[2] + blank[3];
    bool found = Any(odd);
    for (; i < count; ++i) {
        std::uint32_t cell = from[i] & keep;
        cell = (cell & blankTest) == 0x20 ? cell & ~blankDrops : cell;
        found = found || (cell & 0xFFFF) - 0x20 > 0x5E;
        spaces += (cell & 0xFFFF) == 0x20 ? 1 : 0;
        changes += cell != other[i] ? 1 : 0;
        to[i] = cell;
    }
    blanks = spaces;
    outside = found;
    return changes;
}

// The first index from `from` on (below `end`, else `end`) whose word is
// `key`.
inline int Find(const std::uint32_t* words, std::uint32_t key, int from, int end) {
    int i = from;
    for (; i + kLanes <= end; i += kLanes) {
        if (Any(Load(words + i) == key)) {
            break;
        }
    }
    for (; i < end; ++i) {
        if (words[i] == key) {
            return i;
        }
    }
    return end;
}

// The first index from `from` on (below `end`, else `end`) whose word in
// `a` equals the one in `b` or has a space (0x20) as its low half.
inline int FirstSameOrBlank(const std::uint32_t* a, const std::uint32_t* b, int from, int end) {
    int i = from;
    for (; i + kLanes <= end; i += kLanes) {
        const Words x = Load(a + i);
        if (Any((x == Load(b + i)) | ((x & 0xFFFF) == 0x20))) {
            break;
        }
    }
    for (; i < end; ++i) {
        if (a[i] == b[i] || (a[i] & 0xFFFF) == 0x20) {
            return i;
        }
    }
    return end;
}

// The first index from `from` on (below `end`, else `end`) whose word,
// less its lowest seven bits, is not `key`.
inline int FirstOtherThan(const std::uint32_t* words, std::uint32_t key, int from, int end) {
    int i = from;
    for (; i + kLanes <= end; i += kLanes) {
        if (Any((Load(words + i) & ~std::uint32_t{0x7F}) != key)) {
            break;
        }
    }
    for (; i < end; ++i) {
        if ((words[i] & ~std::uint32_t{0x7F}) != key) {
            return i;
        }
    }
    return end;
}

// Writes the lowest byte of each of `count` words.
inline void CopyLowBytes(const std::uint32_t* words, int count, char* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; i + 16 <= count; i += 16) {
        const __m128i* in = reinterpret_cast<const __m128i*>(words + i);
        const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(in), low),
                                          _mm_and_si128(_mm_loadu_si128(in + 1), low));
        const __m128i b = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(in + 2), low),
                                          _mm_and_si128(_mm_loadu_si128(in + 3), low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < count; ++i) {
        out[i] = static_cast<char>(words[i] & 0xFF);
    }
}

}  // namespace cell_words
