// UTF-8 both ways for what a cell holds, against the C library's own
// converter: every code unit's bytes, and what malformed text reads as.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/terminal/utf8/utf8.h"

namespace {

// The UTF-8 form of `unit` as the C library's converter writes it.
std::string ConverterForm(iconv_t converter, WCHAR unit) {
    unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
    char out[8] = {};
    char* from = reinterpret_cast<char*>(in);
    char* to = out;
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
        return "";
    }
    return std::string(out, sizeof out - outLeft);
}

TEST(Utf8Test, EveryCodeUnitIsWrittenAsTheConverterWritesItAndReadsBack) {
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    const std::uint32_t* forms = Utf8Forms();
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit < 0xE000) {
            continue;  // a lone surrogate has no UTF-8 form; cells never hold one as a glyph
        }
        std::string bytes;
        AppendUtf8(unit, bytes);
        ASSERT_EQ(bytes, ConverterForm(converter, static_cast<WCHAR>(unit))) << "U+" << std::hex << unit;
        std::string fromForm;
        for (std::uint32_t i = 0; i < forms[unit] >> 24; ++i) {
            fromForm.push_back(static_cast<char>((forms[unit] >> (8 * i)) & 0xFF));
        }
        ASSERT_EQ(fromForm, bytes) << "U+" << std::hex << unit;
        ASSERT_EQ(DecodeUtf8(bytes), std::vector<WCHAR>{static_cast<WCHAR>(unit)}) << "U+" << std::hex << unit;
    }
    iconv_close(converter);
}

TEST(Utf8Test, MalformedTextReadsAsReplacementsAndResumesAtTheNextByte) {
    constexpr WCHAR kBad = 0xFFFD;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<WCHAR> units;
    } cases[] = {
        {"a lone continuation byte", "a\x80z", {'a', kBad, 'z'}},
        {"an overlong slash", "\xC0\xAF", {kBad, kBad}},
        {"an overlong NUL in three bytes", "\xE0\x80\x80", {kBad, kBad, kBad}},
        {"an encoded surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"cut short before a letter", "\xE2\x94z", {kBad, kBad, 'z'}},
        {"cut short at the end", "\xE2\x94", {kBad, kBad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"beyond the cells' units: one replacement", "\xF0\x9F\x98\x80!", {kBad, '!'}},
        {"box drawing and an accent", "\xE2\x94\x80\xC3\xA9", {0x2500, 0x00E9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.units) << c.name;
    }
}

}  // namespace
