#include "platform/terminal/utf8/utf8.h"

namespace {

constexpr WCHAR kReplacement = 0xFFFD;

}  // namespace

void AppendUtf8(std::uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::vector<WCHAR> DecodeUtf8(const std::string& text) {
    std::vector<WCHAR> units;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                   : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
        if (!valid) {
            units.push_back(kReplacement);
            ++i;
            continue;
        }
        units.push_back(code > 0xFFFF ? kReplacement : static_cast<WCHAR>(code));
        i += length;
    }
    return units;
}

const std::uint32_t* Utf8Forms() {
    static const std::vector<std::uint32_t> forms = [] {
        std::vector<std::uint32_t> table(0x10000);
        std::string bytes;
        for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
            bytes.clear();
            AppendUtf8(unit, bytes);
            std::uint32_t form = static_cast<std::uint32_t>(bytes.size()) << 24;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                form |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
            }
            table[unit] = form;
        }
        return table;
    }();
    return forms.data();
}
