/*
 * Builds a whole PNG in memory: signature, header, palette, pixel data and end chunk, in the order
 * the format requires. The pixels are first packed into raw rows, then compressed in one go by
 * Deflate. Chunk frames each part and writes its numbers through PutWord.
 */
#include "picture/png_writer.h"

#include "picture/console_palette.h"
#include "picture/deflate.h"

namespace {

void PutWord(std::string& out, std::uint32_t value) {
    // Highest byte first, as PNG wants: 80 becomes 00 00 00 50.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void Chunk(std::string& out, const char type[4], const std::string& data) {
    PutWord(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so the two are joined first.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutWord(out, Crc32(typed.data(), typed.size()));
}

}  // namespace

std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutWord(header, static_cast<std::uint32_t>(width));
    PutWord(header, static_cast<std::uint32_t>(height));
    // The explicit 5 keeps the zero bytes, where a bare literal would end.
    header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits, palette, deflate, filter 0, no interlace
    Chunk(png, "IHDR", header);
    std::string palette;
    for (const PaletteColor& color : kConsolePalette) {
        palette.push_back(static_cast<char>(color.red));
        palette.push_back(static_cast<char>(color.green));
        palette.push_back(static_cast<char>(color.blue));
    }
    Chunk(png, "PLTE", palette);
    // Each row: filter 0, then two pixels a byte, the first in the high half.
    const int rowBytes = (width + 1) / 2;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (rowBytes + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; x += 2) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            const std::uint8_t high = pixels[at] & 0x0F;
            // With an odd width the last low half stays 0 instead of taking the next row's pixel:
            // width 5 gives 3 bytes, the third holding pixel 4 alone.
            const std::uint8_t low = x + 1 < width ? pixels[at + 1] & 0x0F : 0;
            raw.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
    }
    Chunk(png, "IDAT", Deflate(raw));
    Chunk(png, "IEND", "");
    return png;
}
