// Bytes and CPU per frame for the recorded frame sequences: our renderer
// and ncurses, each writing into a pseudo-terminal of its own, and the
// lower bound of each sequence.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/emulated_screen.h"
#include "bench/frame_sequences.h"
#include "bench/lower_bound.h"
#include "bench/ncurses_renderer.h"
#include "bench/pseudo_terminal.h"
#include "bench/thread_cpu_clock.h"
#include "platform/terminal/renderer.h"

namespace {

// A terminal larger than the grid, as most are: neither renderer has to
// deal with the last column or the bottom line.
constexpr int kTerminalColumns = 100;
constexpr int kTerminalRows = 30;
const char kTerminalType[] = "xterm-256color";
// The synchronized-update brackets around every frame that writes anything.
constexpr std::size_t kSyncBytes = sizeof("\x1b[?2026h") - 1 + sizeof("\x1b[?2026l") - 1;

double MeasuredFrames(const benchmark::State& state, const FrameSequence& sequence) {
    return static_cast<double>(state.iterations()) * static_cast<double>(sequence.pictures.size() - 1);
}

// One iteration replays the sequence once; the start picture is shown
// untimed first, so every measured frame is a steady-state one.
void Gridhost(benchmark::State& state, const FrameSequence* sequence) {
    PseudoTerminal terminal(kTerminalColumns, kTerminalRows);
    Renderer renderer;
    renderer.Resize(kTerminalColumns, kTerminalRows);
    std::string out;
    double bytes = 0.0;
    double framesWithOutput = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        out.clear();
        renderer.Render(sequence->pictures[0].data(), kGridWidth, kGridHeight, out);
        terminal.Write(out);
        terminal.Settle();
        double cpu = 0.0;
        for (std::size_t f = 1; f < sequence->pictures.size(); ++f) {
            const std::uint64_t allocationsBefore = AllocationCount();
            const double start = ThreadCpuSeconds();
            out.clear();
            renderer.Render(sequence->pictures[f].data(), kGridWidth, kGridHeight, out);
            terminal.Write(out);
            cpu += ThreadCpuSeconds() - start;
            allocations += AllocationCount() - allocationsBefore;
            bytes += static_cast<double>(terminal.Settle());
            framesWithOutput += out.empty() ? 0.0 : 1.0;
        }
        state.SetIterationTime(cpu);
    }
    if (terminal.Failed()) {
        state.SkipWithError("the pseudo-terminal failed");
        return;
    }
    const double frames = MeasuredFrames(state, *sequence);
    state.counters["frames"] = static_cast<double>(sequence->pictures.size() - 1);
    state.counters["bytes_per_frame"] = bytes / frames;
    state.counters["bytes_per_frame_without_sync"] =
        (bytes - framesWithOutput * static_cast<double>(kSyncBytes)) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void Ncurses(benchmark::State& state, const FrameSequence* sequence) {
    PseudoTerminal terminal(kTerminalColumns, kTerminalRows);
    NcursesRenderer renderer(terminal.Terminal(), kTerminalType);
    double bytes = 0.0;
    double refreshCpu = 0.0;
    for (auto _ : state) {
        renderer.Render(sequence->pictures[0].data(), kGridWidth, kGridHeight);
        terminal.Settle();
        double cpu = 0.0;
        for (std::size_t f = 1; f < sequence->pictures.size(); ++f) {
            const double start = ThreadCpuSeconds();
            renderer.Put(sequence->pictures[f].data(), kGridWidth, kGridHeight);
            const double put = ThreadCpuSeconds();
            renderer.Refresh();
            const double end = ThreadCpuSeconds();
            cpu += end - start;
            refreshCpu += end - put;
            bytes += static_cast<double>(terminal.Settle());
        }
        state.SetIterationTime(cpu);
    }
    if (terminal.Failed()) {
        state.SkipWithError("the pseudo-terminal failed");
        return;
    }
    state.counters["frames"] = static_cast<double>(sequence->pictures.size() - 1);
    state.counters["bytes_per_frame"] = bytes / MeasuredFrames(state, *sequence);
    // The refresh alone: what is left of ncurses' cost when the program's
    // drawing calls are counted as the program's, as DrawSquare is ours.
    state.counters["refresh_ns_per_frame"] = refreshCpu * 1e9 / MeasuredFrames(state, *sequence);
}

// Not a timing: the counter is the figure. Each bound's frame is also
// played in a terminal emulator, which must then show the picture: the
// bound is a frame that works, and its length is the one counted.
void LowerBound(benchmark::State& state, const FrameSequence* sequence) {
    double bytes = 0.0;
    for (auto _ : state) {
        WireLowerBound bound(kTerminalColumns);
        EmulatedScreen screen(kTerminalColumns, kTerminalRows);
        const std::vector<CHAR_INFO> blank(kGridCells, CHAR_INFO{});
        std::string frame;
        for (std::size_t f = 0; f < sequence->pictures.size(); ++f) {
            const CHAR_INFO* before = f == 0 ? blank.data() : sequence->pictures[f - 1].data();
            frame.clear();
            const std::size_t counted =
                bound.Frame(before, sequence->pictures[f].data(), kGridWidth, kGridHeight, &frame);
            screen.Feed(frame);
            std::string difference;
            if (counted != frame.size() ||
                !screen.Shows(sequence->pictures[f].data(), kGridWidth, kGridHeight, difference)) {
                state.SkipWithError(("the bound's frame " + std::to_string(f) + " is wrong (" +
                                     std::to_string(counted) + " counted, " +
                                     std::to_string(frame.size()) + " written; " + difference + ")")
                                        .c_str());
                return;
            }
            if (f > 0) {
                bytes += static_cast<double>(counted);
            }
        }
    }
    state.counters["frames"] = static_cast<double>(sequence->pictures.size() - 1);
    state.counters["bytes_per_frame"] = bytes / MeasuredFrames(state, *sequence);
}

}  // namespace

int main(int argc, char** argv) {
    // ncurses reads the size from the terminal, not from these.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    const std::vector<FrameSequence> sequences = RecordedSequences();
    for (const FrameSequence& sequence : sequences) {
        benchmark::RegisterBenchmark(("Wire/Gridhost/" + sequence.name).c_str(), Gridhost, &sequence)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/Ncurses/" + sequence.name).c_str(), Ncurses, &sequence)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/LowerBound/" + sequence.name).c_str(), LowerBound, &sequence)
            ->Iterations(1)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
