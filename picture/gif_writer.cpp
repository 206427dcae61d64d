#include "picture/gif_writer.h"

#include <algorithm>

namespace {

// 16 colours and the transparent index after them: a 32-entry table, and
// LZW codes that start one bit wider than its indices.
constexpr int kColorBits = 5;
constexpr int kTransparent = 16;
constexpr int kClearCode = 1 << kColorBits;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;

void PutShort(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// LZW codes packed low bit first into data sub-blocks of at most 255 bytes.
class CodePacker {
public:
    explicit CodePacker(std::string& out) : out(out) {}
    void Put(int code, int bits) {
        buffer |= static_cast<std::uint32_t>(code) << count;
        count += bits;
        while (count >= 8) {
            Byte(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            count -= 8;
        }
    }
    void Finish() {
        if (count > 0) {
            Byte(static_cast<char>(buffer & 0xFF));
        }
        if (!block.empty()) {
            Flush();
        }
        out.push_back(0);  // the block terminator
    }

private:
    void Byte(char byte) {
        block.push_back(byte);
        if (block.size() == 255) {
            Flush();
        }
    }
    void Flush() {
        out.push_back(static_cast<char>(block.size()));
        out += block;
        block.clear();
    }
    std::string& out;
    std::string block;
    std::uint32_t buffer = 0;
    int count = 0;
};

}  // namespace

GifWriter::GifWriter(int width, int height, std::string& out)
    : width(width), height(height), out(out), shown(static_cast<std::size_t>(width) * height, 0),
      next(static_cast<std::size_t>(kMaxCode + 1) << kColorBits, 0) {
    out += "GIF89a";
    PutShort(out, width);
    PutShort(out, height);
    // A global table of 2^5 entries; 8 bits of colour resolution.
    out.push_back(static_cast<char>(0x80 | (7 << 4) | (kColorBits - 1)));
    out.push_back(0);  // background: black
    out.push_back(0);  // square pixels
    for (int i = 0; i < (1 << kColorBits); ++i) {
        const PaletteColor color = i < 16 ? kConsolePalette[i] : PaletteColor{0, 0, 0};
        out.push_back(static_cast<char>(color.red));
        out.push_back(static_cast<char>(color.green));
        out.push_back(static_cast<char>(color.blue));
    }
    // The application extension that loops the animation for ever.
    out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutShort(out, 0);
    out.push_back(0);
}

void GifWriter::Frame(const std::vector<std::uint8_t>& pixels, int delayCentiseconds) {
    int left = 0;
    int top = 0;
    int right = width - 1;
    int bottom = height - 1;
    if (!first) {
        // The rectangle of the pixels that changed; at least one pixel,
        // so that a frame that only waits is still one.
        left = width;
        top = height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                if (pixels[row + x] != shown[row + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            left = right = top = bottom = 0;
        }
    }
    // The graphic control extension: leave the frame in place, the delay,
    // and the transparent index for the pixels that stay.
    const bool transparent = !first;
    out += "\x21\xF9\x04";
    out.push_back(static_cast<char>((1 << 2) | (transparent ? 1 : 0)));
    PutShort(out, std::max(0, std::min(delayCentiseconds, 65535)));
    out.push_back(static_cast<char>(transparent ? kTransparent : 0));
    out.push_back(0);
    // The image descriptor: the rectangle, no table of its own.
    out.push_back(0x2C);
    PutShort(out, left);
    PutShort(out, top);
    PutShort(out, right - left + 1);
    PutShort(out, bottom - top + 1);
    out.push_back(0);
    Encode(pixels, left, top, right, bottom, transparent);
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        std::copy(pixels.begin() + row + left, pixels.begin() + row + right + 1, shown.begin() + row + left);
    }
    first = false;
}

void GifWriter::Encode(const std::vector<std::uint8_t>& pixels, int left, int top, int right, int bottom,
                       bool transparent) {
    out.push_back(static_cast<char>(kColorBits));
    CodePacker packer(out);
    int bits = kColorBits + 1;
    int nextCode = kEndCode + 1;
    std::fill(next.begin(), next.end(), 0);
    packer.Put(kClearCode, bits);
    int prefix = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int x = left; x <= right; ++x) {
            int index = pixels[row + x];
            if (transparent && pixels[row + x] == shown[row + x]) {
                index = kTransparent;
            }
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            std::uint16_t& entry = next[(static_cast<std::size_t>(prefix) << kColorBits) + index];
            if (entry != 0) {
                prefix = entry;
                continue;
            }
            packer.Put(prefix, bits);
            if (nextCode <= kMaxCode) {
                entry = static_cast<std::uint16_t>(nextCode);
                // A decoder widens its codes once the code it would add next
                // no longer fits.
                if (nextCode == (1 << bits) && bits < 12) {
                    ++bits;
                }
                ++nextCode;
            } else {
                packer.Put(kClearCode, bits);
                std::fill(next.begin(), next.end(), 0);
                bits = kColorBits + 1;
                nextCode = kEndCode + 1;
            }
            prefix = index;
        }
    }
    if (prefix >= 0) {
        packer.Put(prefix, bits);
    }
    packer.Put(kEndCode, bits);
    packer.Finish();
}

void GifWriter::End() {
    out.push_back(0x3B);
}
