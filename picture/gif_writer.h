// An animated GIF (GIF89a), written frame by frame: the 16 console colours
// as its global table, each frame after the first only the rectangle that
// changed, its unchanged pixels transparent, LZW-compressed as GIF89a
// defines it. Pure: the bytes are appended to a string that the
// owner writes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/console_palette.h"

class GifWriter {
public:
    // The header, the screen and its colours, and the loop for ever.
    GifWriter(int width, int height, std::string& out);

    // A picture of width x height colour indices (0 to 15), shown for
    // `delayCentiseconds` before the next.
    void Frame(const std::vector<std::uint8_t>& pixels, int delayCentiseconds);
    // The trailer.
    void End();

private:
    void Encode(const std::vector<std::uint8_t>& pixels, int left, int top, int right, int bottom,
                bool transparent);

    int width;
    int height;
    std::string& out;
    std::vector<std::uint8_t> shown;
    bool first = true;
    // The LZW table: of each code, the code that follows it for each index.
    std::vector<std::uint16_t> next;
};
