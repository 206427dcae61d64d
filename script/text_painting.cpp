#include "script/text_painting.h"

#include "platform/api/utf8_reader.h"
#include "script/code_page_437.h"

int PaintText(ScreenBuffer& buffer, std::int32_t x, std::int32_t y, const char* text, std::size_t length,
              WORD attributes) {
    if (y < 1 || y > buffer.height) {
        return 0;
    }
    Cell* row = buffer.cells + static_cast<std::ptrdiff_t>(y - 1) * buffer.width;
    int painted = 0;
    // 64 bits: a column far left of the grid, plus the text's length, stays
    // a column.
    std::int64_t column = x;
    std::size_t at = 0;
    Utf8Reader utf8;
    while (column <= buffer.width) {
        std::uint32_t character = Utf8Reader::kNotUtf8;
        if (at < length) {
            character = utf8.Feed(static_cast<unsigned char>(text[at]));
            at += utf8.BrokeOff() ? 0 : 1;  // such a byte starts afresh
        } else if (utf8.Inside()) {
            utf8.Reset();  // the text ends inside a character
        } else {
            break;
        }
        if (character == Utf8Reader::kMore) {
            continue;
        }
        if (column >= 1) {
            const int byte = character == Utf8Reader::kNotUtf8 ? -1 : ByteOfCharacter(character);
            Cell& cell = row[column - 1];
            cell.Char.UnicodeChar = CodeUnitOfByte(static_cast<unsigned char>(byte < 0 ? '?' : byte));
            cell.Attributes = attributes;
            ++painted;
        }
        ++column;
    }
    return painted;
}
