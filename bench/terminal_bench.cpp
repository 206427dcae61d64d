// The host over the real terminal stand-in, in a pseudo-terminal that
// nobody answers but a reader process drains: whole frames with Present,
// Present alone of a frame whose every cell is new and of pictures of
// random cells, PollInput with no events (also for a game that reads every
// key) and with 100 waiting, each
// against its floor.
#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "bench/allocation_counter.h"
#include "bench/frame_sequences.h"
#include "bench/pseudo_terminal.h"
#include "bench/script_bench.h"
#include "console/console.h"
#include "platform/api/game_keys.h"
#include "platform/api/grid_size.h"
#include "platform/terminal/render/renderer.h"
#include "script/script_host.h"

namespace {

constexpr int kEvents = 100;
// Larger than the grid, as most terminals are.
constexpr int kTerminalColumns = 100;
constexpr int kTerminalRows = 30;

// 100 mouse movements without a button, in SGR form, ending at column 42,
// row 7 (1-based).
std::string MouseMoves() {
    std::string bytes;
    for (int i = 0; i < kEvents; ++i) {
        const int column = i == kEvents - 1 ? 42 : 1 + i % kGridColumns;
        const int row = i == kEvents - 1 ? 7 : 1 + i % kGridRows;
        bytes += "\x1b[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M";
    }
    return bytes;
}

// Types `bytes` into the terminal and waits until all of them wait on
// standard input; false when they could not be typed.
bool Type(const PseudoTerminal& terminal, const std::string& bytes) {
    if (!WriteWhole(terminal.Emulator(), bytes.data(), bytes.size())) {
        return false;
    }
    int waiting = 0;
    while (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0) {
        if (static_cast<std::size_t>(waiting) >= bytes.size()) {
            return true;
        }
        usleep(20);
    }
    return false;
}

// With `everyKey`, as for a game that required the gridhost module: the
// Console keeps every key and the terminal's decoder looks for them all.
void PollNoEvents(benchmark::State& state, bool everyKey) {
    Console console;
    if (everyKey) {
        console.keys.wanted = true;
        ReportEveryKey();
    }
    console.PollInput();
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        console.PollInput();
    }
    ReportAllocations(state, before);
}

// The floor of a poll: asking the terminal once whether anything waits.
void PollFloor(benchmark::State& state) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(poll(&input, 1, 0));
    }
}

void Poll100Events(benchmark::State& state, const PseudoTerminal* terminal) {
    Console console;
    const std::string moves = MouseMoves();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Type(*terminal, moves)) {
            state.SkipWithError("the mouse movements could not be typed");
            break;
        }
        console.cursorX = 0;
        const std::uint64_t before = AllocationCount();
        state.ResumeTiming();
        console.PollInput();
        allocations += AllocationCount() - before;
    }
    if (console.cursorX != 41 || console.cursorY != 6) {
        state.SkipWithError("the mouse movements did not arrive");
    }
    state.counters["allocs_per_iter"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The floor of that poll: the one read that fetches the same bytes.
void Read100EventsFloor(benchmark::State& state, const PseudoTerminal* terminal) {
    const std::string moves = MouseMoves();
    char buffer[8192];
    for (auto _ : state) {
        state.PauseTiming();
        if (!Type(*terminal, moves)) {
            state.SkipWithError("the mouse movements could not be typed");
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(read(STDIN_FILENO, buffer, sizeof buffer));
    }
}

// Present alone, of frames in which every cell's character changes (each
// about 2 KB), timed from a drained terminal: the reader is waiting, as a
// terminal emulator that keeps up is, and is woken by the write.
void PresentEveryCellNew(benchmark::State& state, PseudoTerminal* terminal) {
    ScriptBench bench;
    bench.UseAsDraw("DrawFullChanging");
    for (int i = 0; i < 2; ++i) {
        bench.host.CallDraw();
        bench.console.Present();
    }
    std::size_t bytes = 0;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        terminal->Settle();
        bench.host.CallDraw();
        const auto start = std::chrono::steady_clock::now();
        bench.console.Present();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        bytes += terminal->Settle();
    }
    ReportAllocations(state, before);
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
    if (bench.host.stop || terminal->Failed()) {
        state.SkipWithError("the frame or the pseudo-terminal failed");
    }
}

// Screens of '#' and of 'O', white on dark blue, as DrawFullChanging
// paints them in turn.
struct ChangingScreens {
    ChangingScreens() {
        for (int i = 0; i < kGridColumns * kGridRows; ++i) {
            cells[0][i].Char.UnicodeChar = L'#';
            cells[1][i].Char.UnicodeChar = L'O';
            cells[0][i].Attributes = cells[1][i].Attributes = 15 + 16 * 1;
        }
    }
    CHAR_INFO cells[2][kGridColumns * kGridRows];
};

// Writes `frames` in turn, each timed from a drained terminal, `before(i)`
// (untimed) before the i-th.
template <typename Before>
void TimeWrites(benchmark::State& state, PseudoTerminal* terminal, const std::vector<std::string>& frames,
                Before before) {
    std::size_t bytes = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        terminal->Settle();
        before(next);
        const std::string& frame = frames[next];
        next = (next + 1) % frames.size();
        const auto start = std::chrono::steady_clock::now();
        const bool written = WriteWhole(terminal->Terminal(), frame.data(), frame.size());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        if (!written) {
            state.SkipWithError("the write failed");
            break;
        }
        bytes += terminal->Settle();
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The floor of that Present: one write of the same bytes (the renderer's
// for the one screen turning into the other), from a drained terminal,
// after the same Draw as the Present's (untimed) when `afterDraw`: a write
// that follows 70 us of Lua wakes a reader that has gone idle meanwhile,
// and takes that much longer, so the Present is set against a write that
// finds the same. Without it, the write as the earlier rounds timed it.
void WriteEveryCellNew(benchmark::State& state, PseudoTerminal* terminal, bool afterDraw) {
    ScriptBench bench;
    bench.UseAsDraw("DrawFullChanging");
    const ChangingScreens screens;
    Renderer renderer;
    renderer.Resize(kTerminalColumns, kTerminalRows);
    std::string frame;
    renderer.Render(screens.cells[0], kGridColumns, kGridRows, frame);
    frame.clear();
    renderer.Render(screens.cells[1], kGridColumns, kGridRows, frame);
    TimeWrites(state, terminal, {frame}, [&](std::size_t) {
        if (afterDraw) {
            bench.host.CallDraw();
        }
    });
}

// What of that Present is rendering: the same frames rendered in turn,
// written nowhere.
void RenderEveryCellNew(benchmark::State& state) {
    const ChangingScreens screens;
    Renderer renderer;
    renderer.Resize(kTerminalColumns, kTerminalRows);
    std::string frame;
    renderer.Render(screens.cells[0], kGridColumns, kGridRows, frame);
    std::size_t bytes = 0;
    int next = 1;
    for (auto _ : state) {
        frame.clear();
        renderer.Render(screens.cells[next], kGridColumns, kGridRows, frame);
        bytes += frame.size();
        next ^= 1;
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// Pictures of random cells (any character, any colours), as the wire
// benchmark's sequence has them: each frame about 17 KB, most of it
// colour codes.
const std::vector<Picture>& RandomPictures() {
    static const std::vector<Picture> pictures = [] {
        for (const FrameSequence& sequence : ClearingSequences()) {
            if (sequence.name == "random_cells") {
                return sequence.pictures;
            }
        }
        return std::vector<Picture>();
    }();
    return pictures;
}

// Present alone of those pictures in turn, timed from a drained terminal.
void PresentRandomCells(benchmark::State& state, PseudoTerminal* terminal) {
    Console console;
    const std::vector<Picture>& pictures = RandomPictures();
    std::size_t next = 0;
    const auto Fill = [&] {
        std::copy(pictures[next].begin(), pictures[next].end(), console.back->cells);
        next = (next + 1) % pictures.size();
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Fill();
        console.Present();
    }
    std::size_t bytes = 0;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        terminal->Settle();
        Fill();
        const auto start = std::chrono::steady_clock::now();
        console.Present();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        bytes += terminal->Settle();
    }
    ReportAllocations(state, before);
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
    if (terminal->Failed()) {
        state.SkipWithError("the pseudo-terminal failed");
    }
}

// The floor of that Present: one write of each frame's bytes, as a renderer
// set up as the stand-in's makes them, from a drained terminal, after the
// same copy of the picture.
void WriteRandomCells(benchmark::State& state, PseudoTerminal* terminal) {
    const std::vector<Picture>& pictures = RandomPictures();
    Renderer renderer;
    renderer.Resize(kTerminalColumns, kTerminalRows);
    renderer.SetRestingRow(0);
    std::vector<std::string> frames(pictures.size());
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            frames[i].clear();
            renderer.Render(pictures[i].data(), kGridColumns, kGridRows, frames[i]);
        }
    }
    // The same copy of the picture before each write as before each Present.
    Picture scratch(pictures.front().size());
    TimeWrites(state, terminal, frames, [&](std::size_t next) {
        std::copy(pictures[next].begin(), pictures[next].end(), scratch.begin());
        benchmark::DoNotOptimize(scratch.data());
    });
}

void TerminalCounterRead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadCounter());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The report keeps the real standard output; the stand-in gets a
    // terminal of its own as standard input and output.
    __gnu_cxx::stdio_filebuf<char> report(dup(STDOUT_FILENO), std::ios::out);
    std::streambuf* const previous = std::cout.rdbuf(&report);
    int status = 0;
    {
        PseudoTerminal terminal(kTerminalColumns, kTerminalRows);
        if (terminal.Failed()) {
            std::cerr << "no pseudo-terminal to run in\n";
            status = 1;
        } else {
            std::fflush(stdout);
            dup2(terminal.Terminal(), STDIN_FILENO);
            dup2(terminal.Terminal(), STDOUT_FILENO);
            setenv("TERM", "xterm-256color", 1);
            // Glyphs go out as UTF-8 only in a UTF-8 locale.
            setenv("LC_ALL", "C.UTF-8", 1);
        }

        // Each frame against the same Lua loop calling Empty; the Draw-only
        // runs split a frame into its Draw and its Present.
        struct FrameCase {
            const char* name;
            const char* draw;
            bool present;
        };
        static const FrameCase kFrames[] = {
            {"Full", "DrawFull", true},
            {"FullFloor", "DrawFullFloor", false},
            {"FullChanging", "DrawFullChanging", true},
            {"FullChangingDrawOnly", "DrawFullChanging", false},
            {"FullChangingFloor", "DrawFullChangingFloor", false},
            {"LifeRunning", "DrawLifeRunning", true},
            {"LifeRunningDrawOnly", "DrawLifeRunning", false},
            {"LifeRunningFloor", "DrawLifeRunningFloor", false},
        };
        for (const FrameCase& frame : kFrames) {
            benchmark::RegisterBenchmark((std::string("Terminal/Frame/") + frame.name).c_str(), Frame,
                                         frame.draw, frame.present, &terminal);
        }
        benchmark::RegisterBenchmark("Terminal/Present/EveryCellNew", PresentEveryCellNew, &terminal)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Terminal/Present/EveryCellNewWriteFloor", WriteEveryCellNew,
                                     &terminal, true)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Terminal/Present/EveryCellNewWriteAlone", WriteEveryCellNew,
                                     &terminal, false)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Terminal/Present/EveryCellNewRenderOnly", RenderEveryCellNew);
        benchmark::RegisterBenchmark("Terminal/Present/RandomCells", PresentRandomCells, &terminal)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Terminal/Present/RandomCellsWriteFloor", WriteRandomCells, &terminal)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Terminal/PollInput/NoEvents", PollNoEvents, false);
        benchmark::RegisterBenchmark("Terminal/PollInput/NoEventsFloor", PollFloor);
        benchmark::RegisterBenchmark("Terminal/PollInput/100Events", Poll100Events, &terminal);
        benchmark::RegisterBenchmark("Terminal/PollInput/100EventsFloor", Read100EventsFloor, &terminal);
        benchmark::RegisterBenchmark("Terminal/CounterRead", TerminalCounterRead);
        // Last: once asked for, every key stays asked for in this process.
        benchmark::RegisterBenchmark("Terminal/PollInput/NoEventsEveryKey", PollNoEvents, true);
        if (status == 0) {
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::Shutdown();
        std::cout.flush();
    }
    std::cout.rdbuf(previous);
    return status;
}
