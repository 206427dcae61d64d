// The characters cells are shown as, against tables that are not ours: the
// console font map of code page 437 (Debian's console-data) for the control
// codes, and the C library's iconv CP437 converter for bytes 128 to 255.
#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/terminal/render/glyph_table.h"
#include "script/code_page_437.h"

namespace {

const char kFontMap[] = "/usr/share/consoletrans/cp437.sfm.gz";

// Byte -> the code points the font shows with that byte's glyph.
std::map<int, std::set<std::uint32_t>> ReadFontMap() {
    std::map<int, std::set<std::uint32_t>> map;
    FILE* pipe = popen((std::string("zcat ") + kFontMap).c_str(), "r");
    if (pipe == nullptr) {
        return map;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::string byte;
        if (!(in >> byte) || byte.rfind("0x", 0) != 0) {
            continue;
        }
        const int code = std::stoi(byte, nullptr, 16);
        std::string unicode;
        while (in >> unicode && unicode.rfind("U+", 0) == 0) {
            map[code].insert(static_cast<std::uint32_t>(std::stoul(unicode.substr(2), nullptr, 16)));
        }
    }
    pclose(pipe);
    return map;
}

TEST(GlyphTableTest, ControlCodesShowTheirCodePage437Glyphs) {
    const auto fontMap = ReadFontMap();
    ASSERT_FALSE(fontMap.empty()) << "needs " << kFontMap << " (Debian package console-data)";
    GlyphTable glyphs;
    for (int code = 1; code < 128; code = code == 31 ? 127 : code + 1) {
        ASSERT_EQ(fontMap.count(code), 1u) << code;
        EXPECT_EQ(fontMap.at(code).count(glyphs.Glyph(static_cast<WCHAR>(code))), 1u)
            << "code " << code << " shown as U+" << std::hex << glyphs.Glyph(static_cast<WCHAR>(code));
    }
    EXPECT_EQ(glyphs.Glyph(0), static_cast<std::uint32_t>(' '));
}

TEST(GlyphTableTest, ScriptBytesAbove127ShowAsIconvsCodePage437) {
    iconv_t convert = iconv_open("UTF-16LE", "CP437");
    ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
    GlyphTable glyphs;
    for (int byte = 128; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char out[4] = {};
        char* inPointer = &in;
        char* outPointer = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1));
        const std::uint32_t expected = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8;
        EXPECT_EQ(glyphs.Glyph(CodeUnitOfByte(static_cast<unsigned char>(byte))), expected) << "byte " << byte;
    }
    iconv_close(convert);
}

TEST(GlyphTableTest, NothingShownIsAControlOrWiderThanACell) {
    GlyphTable glyphs;
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        const std::uint32_t glyph = glyphs.Glyph(static_cast<WCHAR>(unit));
        ASSERT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0) || (glyph >= 0xD800 && glyph < 0xE000))
            << "unit " << unit;
    }
    EXPECT_EQ(glyphs.Glyph(0x4E00), 0xFFFDu);  // wide
    EXPECT_EQ(glyphs.Glyph(0x0301), 0xFFFDu);  // combining
    EXPECT_EQ(glyphs.Glyph(0x00E9), 0x00E9u);
}

}  // namespace
