// The recorded frame sequences that the wire benchmarks replay: pictures
// of the grid's console cells as a script would leave them after each Draw.
// The first picture is the start (shown before measuring); of the later
// ones, those marked measured are the measured frames, the others set the
// screen up for the next.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/api/grid_size.h"

constexpr int kGridWidth = kGridColumns;
constexpr int kGridHeight = kGridRows;
constexpr int kGridCells = kGridWidth * kGridHeight;

using Picture = std::vector<CHAR_INFO>;

struct FrameSequence {
    std::string name;
    std::vector<Picture> pictures;
    std::vector<bool> measured;  // empty: every picture after the first

    bool Measured(std::size_t frame) const { return frame > 0 && (measured.empty() || measured[frame]); }
    std::size_t MeasuredCount() const;
};

// Game of Life in its steady state, a full-screen colour change, one
// changed cell, a moving sprite and scrolling text; the same every run.
std::vector<FrameSequence> RecordedSequences();
// Whole-screen changes: a blank of one colour after a busy picture, a
// game-over screen (a blank with a few lines of text) after one, and
// pictures of random cells.
std::vector<FrameSequence> ClearingSequences();
