// The host over the real terminal stand-in, in a pseudo-terminal that
// nobody answers: whole frames with Present, PollInput with no events and
// with 100 waiting, each against its floor.
#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/frame_clock.h"
#include "bench/allocation_counter.h"
#include "bench/pseudo_terminal.h"
#include "bench/script_bench.h"
#include "console/console.h"

namespace {

constexpr int kEvents = 100;

// 100 mouse movements without a button, in SGR form, ending at column 42,
// row 7 (1-based).
std::string MouseMoves() {
    std::string bytes;
    for (int i = 0; i < kEvents; ++i) {
        const int column = i == kEvents - 1 ? 42 : 1 + i % 80;
        const int row = i == kEvents - 1 ? 7 : 1 + i % 25;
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

void PollNoEvents(benchmark::State& state) {
    Console console;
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
        PseudoTerminal terminal(100, 30);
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
        benchmark::RegisterBenchmark("Terminal/PollInput/NoEvents", PollNoEvents);
        benchmark::RegisterBenchmark("Terminal/PollInput/NoEventsFloor", PollFloor);
        benchmark::RegisterBenchmark("Terminal/PollInput/100Events", Poll100Events, &terminal);
        benchmark::RegisterBenchmark("Terminal/PollInput/100EventsFloor", Read100EventsFloor, &terminal);
        benchmark::RegisterBenchmark("Terminal/CounterRead", TerminalCounterRead);
        if (status == 0) {
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::Shutdown();
        std::cout.flush();
    }
    std::cout.rdbuf(previous);
    return status;
}
