#include "platform/terminal/render/scroll_finder.h"

RowScroll FindRowScroll(const std::vector<std::uint64_t>& wanted, const std::vector<std::uint64_t>& shown,
                        const std::vector<int>& changes, const std::vector<int>& filled) {
    const int height = static_cast<int>(wanted.size());
    RowScroll best{0, 0, 0};
    int bestSaving = 0;
    // Each run of rows r whose new content is the old row r + shift gives a
    // band: those rows, and the rows the shift brings in blank.
    auto consider = [&](int first, int last, int shift, int saved) {
        const int top = shift > 0 ? first : first + shift;
        const int bottom = shift > 0 ? last + shift : last;
        const int distance = shift > 0 ? shift : -shift;
        const int incomingFirst = shift > 0 ? bottom - distance + 1 : top;
        int saving = saved - kScrollBytes;
        for (int row = incomingFirst; row < incomingFirst + distance; ++row) {
            saving -= filled[row] + kIncomingRowBytes - changes[row];
        }
        if (saving > bestSaving) {
            bestSaving = saving;
            best = RowScroll{top, bottom, shift};
        }
    };
    for (int distance = 1; distance < height; ++distance) {
        for (const int shift : {distance, -distance}) {
            int first = -1;
            int saved = 0;
            const int from = shift > 0 ? 0 : distance;
            const int to = shift > 0 ? height - distance : height;
            for (int row = from; row <= to; ++row) {
                const bool match = row < to && wanted[row] == shown[row + shift];
                if (match) {
                    if (first < 0) {
                        first = row;
                        saved = 0;
                    }
                    saved += changes[row];
                } else if (first >= 0) {
                    consider(first, row - 1, shift, saved);
                    first = -1;
                }
            }
        }
    }
    return best;
}
