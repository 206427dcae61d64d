#include "platform/stand_in/control_glyphs.h"

namespace {

// Code page 437 shows the control codes as these pictures.
const std::uint16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr std::uint16_t kDeleteGlyph = 0x2302;
constexpr std::uint16_t kReplacement = 0xFFFD;

}  // namespace

std::uint16_t CellGlyph(std::uint16_t unit) {
    if (unit < 32) {
        return kControlGlyphs[unit];
    }
    if (unit == 127) {
        return kDeleteGlyph;
    }
    // A C1 control would act on the terminal; half a surrogate pair is no
    // character at all.
    if ((unit >= 0x80 && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000)) {
        return kReplacement;
    }
    return unit;
}
