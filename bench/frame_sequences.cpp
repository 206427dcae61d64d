#include "bench/frame_sequences.h"

#include <cstdint>
#include <string>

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
    FrameSequence sequence{"life", {}, {}};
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
    FrameSequence sequence{"colour_change", {}, {}};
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
    FrameSequence sequence{"one_cell", {picture}, {}};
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
    FrameSequence sequence{"sprite", {}, {}};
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
    FrameSequence sequence{"scrolling_text", {}, {}};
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

// Every cell a random character in random colours.
Picture RandomCells(Random& random) {
    Picture picture = Cleared();
    for (int y = 0; y < kGridHeight; ++y) {
        for (int x = 0; x < kGridWidth; ++x) {
            Put(picture, x, y, static_cast<char>('!' + random.Next(94)),
                Attribute(static_cast<WORD>(random.Next(16)), static_cast<WORD>(random.Next(8))));
        }
    }
    return picture;
}

// A game board: a frame of walls, dotted floor, a few pieces.
Picture Board(Random& random) {
    Picture picture = Cleared();
    for (int y = 0; y < kGridHeight; ++y) {
        for (int x = 0; x < kGridWidth; ++x) {
            const bool wall = x == 0 || y == 0 || x == kGridWidth - 1 || y == kGridHeight - 1;
            Put(picture, x, y, wall ? '#' : '.', wall ? Attribute(kGray, kDarkBlue) : Attribute(kDarkGreen, kBlack));
        }
    }
    for (int i = 0; i < 40; ++i) {
        Put(picture, 1 + static_cast<int>(random.Next(kGridWidth - 2)), 1 + static_cast<int>(random.Next(kGridHeight - 2)),
            static_cast<char>('A' + random.Next(26)), Attribute(kYellow, kBlack));
    }
    return picture;
}

void PutText(Picture& picture, int y, const std::string& text, WORD attributes) {
    const int x = (kGridWidth - static_cast<int>(text.size())) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Put(picture, x + static_cast<int>(i), y, text[i], attributes);
    }
}

// Each measured frame follows an unmeasured one that fills the screen.
void AddSetUp(FrameSequence& sequence, const Picture& setUp, const Picture& measured) {
    if (sequence.pictures.empty()) {
        sequence.pictures.push_back(Cleared());
        sequence.measured.push_back(false);
    }
    sequence.pictures.push_back(setUp);
    sequence.measured.push_back(false);
    sequence.pictures.push_back(measured);
    sequence.measured.push_back(true);
}

FrameSequence BlankAfterBusy() {
    // Clear()'s black, and a coloured blank now and then.
    static const WORD kBackgrounds[] = {kBlack, kBlack, kDarkBlue, kBlack, kGray};
    Random random{31};
    FrameSequence sequence{"blank_after_busy", {}, {}};
    for (int frame = 0; frame < kFramesPerSequence; ++frame) {
        Picture blank = Cleared();
        for (CHAR_INFO& cell : blank) {
            cell.Attributes = Attribute(kBlack, kBackgrounds[frame % 5]);
        }
        AddSetUp(sequence, frame % 2 == 0 ? RandomCells(random) : Board(random), blank);
    }
    return sequence;
}

FrameSequence GameOver() {
    Random random{45};
    FrameSequence sequence{"game_over", {}, {}};
    for (int frame = 0; frame < kFramesPerSequence; ++frame) {
        Picture over = Cleared();
        PutText(over, 10, "G A M E   O V E R", Attribute(kYellow, kBlack));
        PutText(over, 12, "Score: " + std::to_string(1000 + random.Next(90000)), Attribute(kWhite, kBlack));
        PutText(over, 14, "Press Enter to play again, Escape to leave", Attribute(kGray, kBlack));
        AddSetUp(sequence, Board(random), over);
    }
    return sequence;
}

FrameSequence RandomFrames() {
    Random random{58};
    FrameSequence sequence{"random_cells", {}, {}};
    for (int frame = 0; frame <= kFramesPerSequence; ++frame) {
        sequence.pictures.push_back(RandomCells(random));
    }
    return sequence;
}

}  // namespace

std::size_t FrameSequence::MeasuredCount() const {
    std::size_t count = 0;
    for (std::size_t f = 0; f < pictures.size(); ++f) {
        count += Measured(f) ? 1 : 0;
    }
    return count;
}

std::vector<FrameSequence> RecordedSequences() {
    return {Life(), ColourChange(), OneCell(), Sprite(), ScrollingText()};
}

std::vector<FrameSequence> ClearingSequences() {
    return {BlankAfterBusy(), GameOver(), RandomFrames()};
}
