#include "bench/frame_sequences.h"

#include <cstdint>

namespace {

constexpr int kFramesPerSequence = 120;

// Colour indices in the console's order (bit 0 blue, bit 2 red).
constexpr WORD kBlack = 0;
constexpr WORD kDarkBlue = 1;
constexpr WORD kDarkGreen = 2;
constexpr WORD kGray = 7;
constexpr WORD kYellow = 14;
constexpr WORD kWhite = 15;

WORD Attribute(WORD foreground, WORD background) {
    return static_cast<WORD>(foreground + 16 * background);
}

// What Clear() leaves.
Picture Cleared() {
    CHAR_INFO blank;
    blank.Char.UnicodeChar = ' ';
    blank.Attributes = 0;
    return Picture(kGridCells, blank);
}

void Put(Picture& picture, int x, int y, char character, WORD attributes) {
    CHAR_INFO& cell = picture[static_cast<std::size_t>(x + y * kGridWidth)];
    cell.Char.UnicodeChar = static_cast<unsigned char>(character);
    cell.Attributes = attributes;
}

// A small linear congruential generator: the same numbers everywhere.
struct Random {
    std::uint32_t state;
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    }
};

// A soup stepped until only still lifes and oscillators remain, then drawn
// as the usual script does: Clear(), then "#" for each live cell.
FrameSequence Life() {
    std::vector<std::uint8_t> live(kGridCells);
    Random random{2024};
    for (auto& cell : live) {
        cell = random.Next(100) < 30 ? 1 : 0;
    }
    auto step = [&live] {
        std::vector<std::uint8_t> next(kGridCells);
        for (int y = 0; y < kGridHeight; ++y) {
            for (int x = 0; x < kGridWidth; ++x) {
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx != 0 || dy != 0) {
                            const int nx = (x + dx + kGridWidth) % kGridWidth;
                            const int ny = (y + dy + kGridHeight) % kGridHeight;
                            neighbours += live[static_cast<std::size_t>(nx + ny * kGridWidth)];
                        }
                    }
                }
                const std::size_t i = static_cast<std::size_t>(x + y * kGridWidth);
                next[i] = neighbours == 3 || (neighbours == 2 && live[i] != 0) ? 1 : 0;
            }
        }
        live = next;
    };
    for (int i = 0; i < 600; ++i) {
        step();
    }
    FrameSequence sequence{"life", {}};
    for (int frame = 0; frame <= kFramesPerSequence; ++frame) {
        Picture picture = Cleared();
        for (int i = 0; i < kGridCells; ++i) {
            if (live[static_cast<std::size_t>(i)] != 0) {
                Put(picture, i % kGridWidth, i / kGridWidth, '#', Attribute(kWhite, kDarkBlue));
            }
        }
        sequence.pictures.push_back(picture);
        step();
    }
    return sequence;
}

// A screen of text whose colours all change every frame, as when a game
// flashes its board: every cell is rewritten, its character unchanged.
FrameSequence ColourChange() {
    FrameSequence sequence{"colour_change", {}};
    for (int frame = 0; frame <= kFramesPerSequence; ++frame) {
        const WORD background = static_cast<WORD>(frame % 8);
        const WORD foreground = static_cast<WORD>(8 + (frame + 3) % 8);
        Picture picture = Cleared();
        for (int y = 0; y < kGridHeight; ++y) {
            for (int x = 0; x < kGridWidth; ++x) {
                Put(picture, x, y, static_cast<char>('A' + (x * 7 + y * 3) % 26),
                    Attribute(foreground, background));
            }
        }
        sequence.pictures.push_back(picture);
    }
    return sequence;
}

// A busy static picture in which one cell anywhere changes per frame.
FrameSequence OneCell() {
    Random random{7};
    Picture picture = Cleared();
    for (int y = 0; y < kGridHeight; ++y) {
        for (int x = 0; x < kGridWidth; ++x) {
            Put(picture, x, y, static_cast<char>('a' + random.Next(26)),
                Attribute(static_cast<WORD>(random.Next(16)), static_cast<WORD>(random.Next(8))));
        }
    }
    FrameSequence sequence{"one_cell", {picture}};
    for (int frame = 1; frame <= kFramesPerSequence; ++frame) {
        const int x = static_cast<int>(random.Next(kGridWidth));
        const int y = static_cast<int>(random.Next(kGridHeight));
        Put(picture, x, y, static_cast<char>('0' + frame % 10), Attribute(kYellow, kDarkBlue));
        sequence.pictures.push_back(picture);
    }
    return sequence;
}

// A 6 x 4 sprite bouncing across a background of dotted rows, one column
// and one row at a time.
FrameSequence Sprite() {
    static const char* const kShape[4] = {" /##\\ ", "|o  o|", "| -- |", " \\__/ "};
    FrameSequence sequence{"sprite", {}};
    int x = 3;
    int y = 2;
    int dx = 1;
    int dy = 1;
    for (int frame = 0; frame <= kFramesPerSequence; ++frame) {
        Picture picture = Cleared();
        for (int row = 0; row < kGridHeight; ++row) {
            for (int column = 0; column < kGridWidth; column += 4) {
                Put(picture, column, row, '.', Attribute(kDarkGreen, kBlack));
            }
        }
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 6; ++column) {
                Put(picture, x + column, y + row, kShape[row][column], Attribute(kYellow, kDarkBlue));
            }
        }
        sequence.pictures.push_back(picture);
        if (x + dx < 0 || x + dx + 6 > kGridWidth) {
            dx = -dx;
        }
        if (y + dy < 0 || y + dy + 4 > kGridHeight) {
            dy = -dy;
        }
        x += dx;
        y += dy;
    }
    return sequence;
}

// A log scrolling up one line per frame, lines of words of varied length,
// the newest at the bottom.
FrameSequence ScrollingText() {
    static const char* const kWords[] = {
        "the", "host", "draws", "cells", "frame", "update", "step", "terminal", "grid",
        "colour", "mouse", "key", "script", "loop", "bytes", "lua", "present", "poll",
    };
    constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
    Random random{99};
    std::vector<std::string> lines;
    auto newLine = [&random, &lines] {
        std::string line;
        const std::uint32_t length = 20 + random.Next(60);
        while (line.size() < length) {
            line += kWords[random.Next(kWordCount)];
            line += ' ';
        }
        line.resize(std::min<std::size_t>(line.size(), kGridWidth));
        lines.push_back(line);
    };
    for (int i = 0; i < kGridHeight; ++i) {
        newLine();
    }
    FrameSequence sequence{"scrolling_text", {}};
    for (int frame = 0; frame <= kFramesPerSequence; ++frame) {
        Picture picture = Cleared();
        const std::size_t first = lines.size() - kGridHeight;
        for (int row = 0; row < kGridHeight; ++row) {
            const std::string& line = lines[first + static_cast<std::size_t>(row)];
            for (std::size_t column = 0; column < line.size(); ++column) {
                Put(picture, static_cast<int>(column), row, line[column], Attribute(kGray, kBlack));
            }
        }
        sequence.pictures.push_back(picture);
        newLine();
    }
    return sequence;
}

}  // namespace

std::vector<FrameSequence> RecordedSequences() {
    return {Life(), ColourChange(), OneCell(), Sprite(), ScrollingText()};
}
