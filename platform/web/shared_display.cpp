#include "platform/web/shared_display.h"

#include "platform/stand_in/control_glyphs.h"

void PublishPicture(SharedDisplay& display, const CHAR_INFO* cells) {
    const std::uint32_t sequence = display.sequence.load(std::memory_order_relaxed);
    display.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kDisplayCells; ++i) {
        display.cells[i] = CellGlyph(cells[i].Char.UnicodeChar) |
                           (static_cast<std::uint32_t>(cells[i].Attributes) << kCellAttributeShift);
    }
    display.sequence.store(sequence + 2, std::memory_order_release);
}
