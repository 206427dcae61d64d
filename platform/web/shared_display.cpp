#include "platform/web/shared_display.h"

#include "platform/stand_in/control_glyphs.h"

std::uint16_t DisplayedCodeUnit(WCHAR unit) {
    if (unit < 32 || unit == 127) {
        return static_cast<std::uint16_t>(ControlCodeGlyph(static_cast<unsigned char>(unit)));
    }
    if ((unit >= 0x80 && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000)) {
        return 0xFFFD;
    }
    return unit;
}

void PublishPicture(SharedDisplay& display, const CHAR_INFO* cells) {
    const std::uint32_t sequence = display.sequence.load(std::memory_order_relaxed);
    display.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kDisplayCells; ++i) {
        display.cells[i] = DisplayedCodeUnit(cells[i].Char.UnicodeChar) |
                           (static_cast<std::uint32_t>(cells[i].Attributes) << 16);
    }
    display.sequence.store(sequence + 2, std::memory_order_release);
}
