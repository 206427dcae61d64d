#include "platform/stand_in/control_glyphs.h"

#include "script/code_page_437.h"

namespace {

constexpr std::uint16_t kReplacement = 0xFFFD;

}  // namespace

std::uint16_t CellGlyph(std::uint16_t unit) {
    if (unit < 32 || unit == 127) {
        return PictureOfByte(static_cast<unsigned char>(unit));
    }
    // A C1 control would act on the terminal; half a surrogate pair is no
    // character at all.
    if ((unit >= 0x80 && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000)) {
        return kReplacement;
    }
    return unit;
}
