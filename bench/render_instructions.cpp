// The renderer's instructions per cell, counted by callgrind rather than
// timed, so that the figure is the same on a loaded machine: frames whose
// every cell is new ('#' and 'O' in turn, white on dark blue, as
// DrawFullChanging paints them) rendered for a 100 x 30 terminal. Run
// under
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RenderCounted*'
// (scripts/bench.sh does), it prints the frames, cells and bytes that the
// count covers.
#include <cstdio>
#include <string>

#include "bench/frame_sequences.h"
#include "platform/terminal/render/renderer.h"

namespace {

constexpr int kFrames = 100;

__attribute__((noinline)) void RenderCounted(Renderer& renderer, const CHAR_INFO* cells, std::string& out) {
    renderer.Render(cells, kGridWidth, kGridHeight, out);
}

}  // namespace

int main() {
    static CHAR_INFO screens[2][kGridCells];
    for (int i = 0; i < kGridCells; ++i) {
        screens[0][i].Char.UnicodeChar = L'#';
        screens[1][i].Char.UnicodeChar = L'O';
        screens[0][i].Attributes = screens[1][i].Attributes = 15 + 16 * 1;
    }
    Renderer renderer;
    renderer.Resize(100, 30);
    std::string out;
    out.reserve(8192);
    renderer.Render(screens[0], kGridWidth, kGridHeight, out);
    std::size_t bytes = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        out.clear();
        RenderCounted(renderer, screens[(frame + 1) % 2], out);
        bytes += out.size();
    }
    std::printf("frames=%d\ncells=%d\nbytes=%zu\n", kFrames, kFrames * kGridCells, bytes);
    return 0;
}
