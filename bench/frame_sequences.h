// The recorded frame sequences that the wire benchmarks replay: pictures
// of 80 x 25 console cells as a script would leave them after each Draw.
// The first picture is the start (shown before measuring); every later one
// is a measured frame.
#pragma once

#include <string>
#include <vector>

#include "platform/console_api.h"

constexpr int kGridWidth = 80;
constexpr int kGridHeight = 25;
constexpr int kGridCells = kGridWidth * kGridHeight;

using Picture = std::vector<CHAR_INFO>;

struct FrameSequence {
    std::string name;
    std::vector<Picture> pictures;
};

// Game of Life in its steady state, a full-screen colour change, one
// changed cell, a moving sprite and scrolling text; the same every run.
std::vector<FrameSequence> RecordedSequences();
