// Finds where a new picture is the old one moved up or down by whole rows
// over a band of rows, as a log or a scrolling map is, so that the terminal
// can scroll the band instead of having every moved row written again.
#pragma once

#include <cstdint>
#include <vector>

// About the bytes of the scroll itself, and of reaching and starting each
// row that comes in blank.
constexpr int kScrollBytes = 12;
constexpr int kIncomingRowBytes = 8;

struct RowScroll {
    int top;     // the band, first and last row
    int bottom;
    int shift;   // > 0: rows move up by it; < 0: down; 0: no scroll found
};

// From a hash of each row of the new picture and of what the terminal
// shows, how many cells of each row differ now (`changes`) and how many
// cells of each new row are not blank (`filled`): the band and shift whose
// estimated saving is largest, if any saves anything.
RowScroll FindRowScroll(const std::vector<std::uint64_t>& wanted, const std::vector<std::uint64_t>& shown,
                        const std::vector<int>& changes, const std::vector<int>& filled);
