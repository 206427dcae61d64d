// The picture the page shows. The program's thread writes it whenever the
// displayed screen buffer changes; the page's thread copies it at its own
// refresh. The sequence number makes every copy whole: it is odd while a
// picture is being written, and a copy taken between two equal even readings
// is one picture, never half of one and half of another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/api/windows_console_api.h"
#include "platform/api/grid_size.h"

constexpr int kDisplayColumns = kGridColumns;
constexpr int kDisplayRows = kGridRows;
constexpr int kDisplayCells = kDisplayColumns * kDisplayRows;

// Per cell: the character shown (a UTF-16 code unit) in the low half, the
// attribute in the high half.
constexpr int kCellAttributeShift = 16;

struct SharedDisplay {
    std::atomic<std::uint32_t> sequence;
    std::uint32_t cells[kDisplayCells];
};
// The page reads the words at these offsets.
static_assert(offsetof(SharedDisplay, cells) == 4, "the cells follow the sequence number");
static_assert(sizeof(std::atomic<std::uint32_t>) == 4, "the sequence number is one word");

// Writes the kDisplayCells cells, row by row, as the displayed picture,
// each code unit as the cell shows it (CellGlyph).
void PublishPicture(SharedDisplay& display, const CHAR_INFO* cells);
