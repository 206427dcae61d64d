// Bytes and CPU per frame for the recorded frame sequences: our renderer
// and ncurses, each writing into a pseudo-terminal of its own, and the
// lower bound of each sequence. The moving sequences play in a terminal
// larger than the grid, the whole-screen ones both in one the grid's size
// and in a larger one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/frame_sequences.h"
#include "bench/lower_bound.h"
#include "bench/ncurses_renderer.h"
#include "bench/pseudo_terminal.h"
#include "bench/thread_cpu_clock.h"
#include "platform/terminal/render/renderer.h"
#include "tests/support/emulated_screen.h"

namespace {

const char kTerminalType[] = "xterm-256color";

// A sequence in a terminal of a size.
struct Case {
    const FrameSequence* sequence;
    int columns;
    int rows;
};

// Where our renderer leaves the hidden cursor after each frame.
enum class Resting { TopRow, LastRow, Anywhere };
// The synchronized-update brackets around a frame that changes the screen
// in more than one step.
const char kBeginSync[] = "\x1b[?2026h";
constexpr std::size_t kSyncBytes = sizeof("\x1b[?2026h") - 1 + sizeof("\x1b[?2026l") - 1;

double MeasuredFrames(const benchmark::State& state, const FrameSequence& sequence) {
    return static_cast<double>(state.iterations()) * static_cast<double>(sequence.MeasuredCount());
}

// One iteration replays the sequence once; the start picture is shown
// untimed first, so every measured frame is a steady-state one.
void Gridhost(benchmark::State& state, Case c, Resting resting) {
    const FrameSequence* sequence = c.sequence;
    PseudoTerminal terminal(c.columns, c.rows);
    Renderer renderer;
    renderer.Resize(c.columns, c.rows);
    renderer.SetRestingRow(resting == Resting::TopRow ? 0 : resting == Resting::LastRow ? c.rows - 1 : -1);
    std::string out;
    double bytes = 0.0;
    double framesInUpdates = 0.0;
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
            const double end = ThreadCpuSeconds();
            const std::uint64_t allocationsAfter = AllocationCount();
            const std::size_t settled = terminal.Settle();
            if (!sequence->Measured(f)) {
                continue;
            }
            cpu += end - start;
            allocations += allocationsAfter - allocationsBefore;
            bytes += static_cast<double>(settled);
            framesInUpdates += out.compare(0, sizeof kBeginSync - 1, kBeginSync) == 0 ? 1.0 : 0.0;
        }
        state.SetIterationTime(cpu);
    }
    if (terminal.Failed()) {
        state.SkipWithError("the pseudo-terminal failed");
        return;
    }
    const double frames = MeasuredFrames(state, *sequence);
    state.counters["frames"] = static_cast<double>(sequence->MeasuredCount());
    state.counters["bytes_per_frame"] = bytes / frames;
    state.counters["bytes_per_frame_without_sync"] =
        (bytes - framesInUpdates * static_cast<double>(kSyncBytes)) / frames;
    state.counters["frames_in_updates"] = framesInUpdates / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void Ncurses(benchmark::State& state, Case c, bool defaultColours) {
    const FrameSequence* sequence = c.sequence;
    PseudoTerminal terminal(c.columns, c.rows);
    NcursesRenderer renderer(terminal.Terminal(), kTerminalType, defaultColours);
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
            const std::size_t settled = terminal.Settle();
            if (!sequence->Measured(f)) {
                continue;
            }
            cpu += end - start;
            refreshCpu += end - put;
            bytes += static_cast<double>(settled);
        }
        state.SetIterationTime(cpu);
    }
    if (terminal.Failed()) {
        state.SkipWithError("the pseudo-terminal failed");
        return;
    }
    state.counters["frames"] = static_cast<double>(sequence->MeasuredCount());
    state.counters["bytes_per_frame"] = bytes / MeasuredFrames(state, *sequence);
    // The refresh alone: what is left of ncurses' cost when the program's
    // drawing calls are counted as the program's, as DrawSquare is ours.
    state.counters["refresh_ns_per_frame"] = refreshCpu * 1e9 / MeasuredFrames(state, *sequence);
}

// Not a timing: the counter is the figure. Each bound's frame is also
// played in a terminal emulator, which must then show the picture: the
// bound is a frame that works, and its length is the one counted.
void LowerBound(benchmark::State& state, Case c, Resting resting) {
    const FrameSequence* sequence = c.sequence;
    double bytes = 0.0;
    for (auto _ : state) {
        WireLowerBound bound(c.columns, c.rows);
        bound.SetRestingRow(resting == Resting::TopRow ? 0 : -1);
        EmulatedScreen screen(c.columns, c.rows);
        // All black: every cell a space, black on black.
        screen.Feed("\x1b[30;40m\x1b[2J\x1b[0m");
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
            if (sequence->Measured(f)) {
                bytes += static_cast<double>(counted);
            }
        }
    }
    state.counters["frames"] = static_cast<double>(sequence->MeasuredCount());
    state.counters["bytes_per_frame"] = bytes / MeasuredFrames(state, *sequence);
}

}  // namespace

int main(int argc, char** argv) {
    // ncurses reads the size from the terminal, not from these.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    const std::vector<FrameSequence> moving = RecordedSequences();
    const std::vector<FrameSequence> clearing = ClearingSequences();
    // A terminal larger than the grid, as most are: neither renderer has
    // to deal with the last column or the bottom line; for the
    // whole-screen sequences also one the grid's size, where the display
    // can be erased, and a larger one, where only the grid's rows can.
    std::vector<std::pair<std::string, Case>> cases;
    for (const FrameSequence& sequence : moving) {
        cases.push_back({sequence.name, Case{&sequence, 100, 30}});
    }
    for (const FrameSequence& sequence : clearing) {
        cases.push_back({sequence.name + "_80x25", Case{&sequence, kGridWidth, kGridHeight}});
        cases.push_back({sequence.name + "_120x40", Case{&sequence, 120, 40}});
    }
    for (const auto& named : cases) {
        const std::string& name = named.first;
        const Case& c = named.second;
        benchmark::RegisterBenchmark(("Wire/Gridhost/" + name).c_str(), Gridhost, c, Resting::TopRow)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/GridhostRestingLast/" + name).c_str(), Gridhost, c, Resting::LastRow)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/GridhostUnparked/" + name).c_str(), Gridhost, c, Resting::Anywhere)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/Ncurses/" + name).c_str(), Ncurses, c, false)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/NcursesDefaultColours/" + name).c_str(), Ncurses, c, true)
            ->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/LowerBound/" + name).c_str(), LowerBound, c, Resting::TopRow)
            ->Iterations(1)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Wire/LowerBoundUnparked/" + name).c_str(), LowerBound, c, Resting::Anywhere)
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
