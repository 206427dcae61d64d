// Scrolling a band of rows where the picture is the screen moved up or
// down by whole rows (FindRowScroll finds the band from row hashes), then
// drawing what still differs; kept only when the frame gets shorter than
// drawing without it. Rows are hashed only when a scroll could pay at all,
// and then only those whose hash is not known from the last frame.
#include "platform/terminal/render/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/render/cell_words.h"
#include "platform/terminal/render/scroll_finder.h"

std::uint64_t Renderer::RowHash(const std::vector<CellWord>& cells, int row) const {
    // Two cells a step, mixed so that cells in other columns count apart.
    const CellWord* cell = cells.data() + static_cast<std::size_t>(row) * shownWidth;
    std::uint64_t value = 0;
    int column = 0;
    for (; column + 1 < shownWidth; column += 2) {
        value = (value ^ (std::uint64_t{cell[column + 1]} << 32 | cell[column])) * 0x9E3779B97F4A7C15ull;
        value ^= value >> 29;
    }
    if (column < shownWidth) {
        value = (value ^ cell[column]) * 0xBF58476D1CE4E5B9ull;
        value ^= value >> 29;
    }
    return value;
}

void Renderer::ForgetChangedHashes() {
    for (int row = 0; row < shownHeight; ++row) {
        if (rowChanges[static_cast<std::size_t>(row)] != 0) {
            shownHashKnown[static_cast<std::size_t>(row)] = 0;
        }
    }
}

bool Renderer::ScrollCouldPay() {
    // A scroll saves the changes of the rows it moves into place, so
    // without a changed row of the picture that is another row of the
    // screen it saves only where rows it brings in blank cost less than
    // what they change (FindRowScroll's estimate).
    const std::size_t width = static_cast<std::size_t>(shownWidth);
    for (int row = 0; row < shownHeight; ++row) {
        rowStarts[static_cast<std::size_t>(row)] = screen.cells[row * width];
    }
    for (int row = 0; row < shownHeight; ++row) {
        if (rowChanges[static_cast<std::size_t>(row)] == 0) {
            continue;
        }
        const CellWord* want = wanted.data() + row * width;
        for (int other = cell_words::Find(rowStarts.data(), want[0], 0, shownHeight); other < shownHeight;
             other = cell_words::Find(rowStarts.data(), want[0], other + 1, shownHeight)) {
            const CellWord* have = screen.cells.data() + other * width;
            if (other != row && std::memcmp(have, want, width * sizeof(CellWord)) == 0) {
                return true;
            }
        }
    }
    int incomingGain = 0;
    for (int row = 0; row < shownHeight; ++row) {
        const std::size_t r = static_cast<std::size_t>(row);
        incomingGain += std::max(rowChanges[r] - rowFilled[r] - kIncomingRowBytes, 0);
    }
    return incomingGain > kScrollBytes;
}

void Renderer::TryScroll(std::size_t body, std::string& out) {
    if (!ScrollCouldPay()) {
        ForgetChangedHashes();
        DrawChanges(screen, &rowChanges, out);
        return;
    }
    for (int row = 0; row < shownHeight; ++row) {
        const std::size_t r = static_cast<std::size_t>(row);
        if (shownHashKnown[r] == 0) {
            shownHashes[r] = RowHash(screen.cells, row);
        }
        wantedHashes[r] = rowChanges[r] == 0 ? shownHashes[r] : RowHash(wanted, row);
    }
    const RowScroll scroll = FindRowScroll(wantedHashes, shownHashes, rowChanges, rowFilled);
    // Whichever way it is drawn, the screen ends as the picture.
    std::swap(wantedHashes, shownHashes);
    std::fill(shownHashKnown.begin(), shownHashKnown.end(), 1);
    if (scroll.shift == 0) {
        DrawChanges(screen, &rowChanges, out);
        return;
    }
    trial.cells = screen.cells;
    trial.cursorColumn = screen.cursorColumn;
    trial.cursorRow = screen.cursorRow;
    trial.pen = screen.pen;
    trial.g0 = screen.g0;
    trial.steps = screen.steps;
    trial.erases = screen.erases;
    trial.erasesBelow = screen.erasesBelow;
    trialOut.clear();
    Scroll(trial, scroll.top, scroll.bottom, scroll.shift, trialOut);
    DrawChanges(trial, nullptr, trialOut);
    // Drawn without the scroll only as far as it could still be shorter; a
    // screen left half drawn is dropped.
    DrawChanges(screen, &rowChanges, out, body + trialOut.size());
    if (trialOut.size() < out.size() - body) {
        out.resize(body);
        out += trialOut;
        std::swap(screen, trial);
        choice.scrollShift = scroll.shift;
    }
}

void Renderer::Scroll(Screen& target, int top, int bottom, int shift, std::string& out) const {
    // What scrolls in is erased in the current colours: in the terminal's
    // own, the columns right of the grid stay as they were.
    if (target.pen.state != Pen::State::Default) {
        out += "\x1b[m";
        target.pen = Pen{Pen::State::Default, 0};
    }
    // The whole screen scrolls when the band is the grid and only blank
    // rows below it can come in (or none are below it); otherwise a scroll
    // region, which homes the cursor when set and when reset.
    const bool whole = top == 0 && bottom == shownHeight - 1 && (shift > 0 || rows == shownHeight);
    if (!whole) {
        out += "\x1b[";
        if (top != 0) {
            AppendNumber(top + 1, out);
        }
        out.push_back(';');
        AppendNumber(bottom + 1, out);
        out.push_back('r');
    }
    const int distance = shift > 0 ? shift : -shift;
    AppendCountedCode(distance, shift > 0 ? 'S' : 'T', out);
    ++target.steps;
    if (!whole) {
        out += "\x1b[r";
        target.cursorColumn = 0;
        target.cursorRow = 0;
    }
    const std::size_t width = static_cast<std::size_t>(shownWidth);
    CellWord* band = target.cells.data() + static_cast<std::size_t>(top) * width;
    const std::size_t kept = static_cast<std::size_t>(bottom - top + 1 - distance) * width;
    const std::size_t cleared = static_cast<std::size_t>(distance) * width;
    if (shift > 0) {
        std::copy(band + cleared, band + cleared + kept, band);
        std::fill(band + kept, band + kept + cleared, kDefaultBlank);
    } else {
        std::copy_backward(band, band + kept, band + kept + cleared);
        std::fill(band, band + cleared, kDefaultBlank);
    }
}
