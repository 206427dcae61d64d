// Input to picture: the real program on a pseudo-terminal, this process
// playing the terminal emulator (libvterm reads every byte the program
// writes and answers its queries). A mouse movement is typed at a random
// moment, and the time until the first complete frame that shows the
// cursor's mark at the new cell is read is one sample. The frame loop polls
// input once per update step and draws at most 30 times a second, so the
// bound is one step plus one frame: 20 + 33.3 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/program_on_terminal.h"
#include "bench/start_file_directory.h"
#include "bench/sample_counters.h"
#include "tests/support/emulated_screen.h"
#include "tests/support/program.h"

namespace {

using Clock = ProgramOnTerminal::Clock;

constexpr int kColumns = 100;
constexpr int kRows = 30;
constexpr int kSamples = 200;
// A frame that has not come after this long is a failure, not a sample.
constexpr auto kGiveUp = std::chrono::seconds(2);

// Draws a mark where the mouse is; Enter ends the run.
const char kCursorScript[] = R"lua(
function Update(dt) return IsEnterPressed() end
function Draw()
    Clear()
    local x, y = GetCursorPosition()
    DrawSquare(x, y, "@", Colors.White, Colors.Red)
end
)lua";

// With `arguments` (--low-power, or none).
void MouseMoveToPicture(benchmark::State& state, std::vector<std::string> arguments) {
    StartFileDirectory directory(kCursorScript);
    ProgramOnTerminal terminal(GridhostProgram(), arguments, kColumns, kRows);
    if (!terminal.Started()) {
        state.SkipWithError("the program could not be started");
        return;
    }
    // The first frame shows the mark at 1, 1.
    if (terminal.ReadUntil(Clock::now() + kGiveUp, 0, 0) == Clock::time_point{}) {
        state.SkipWithError("no first frame");
        return;
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> column(0, 79);
    std::uniform_int_distribution<int> row(0, 24);
    // Over two whole frame periods, so that every phase of the update step
    // and of the frame deadline is met.
    std::uniform_int_distribution<int> pauseUs(0, 66'667);
    std::vector<double> samples;
    int x = 0;
    int y = 0;
    for (auto _ : state) {
        terminal.ReadUntil(Clock::now() + std::chrono::microseconds(pauseUs(random)));
        int nextX = x;
        int nextY = y;
        while (nextX == x && nextY == y) {
            nextX = column(random);
            nextY = row(random);
        }
        const auto sent = Clock::now();
        terminal.Send("\x1b[<35;" + std::to_string(nextX + 1) + ";" + std::to_string(nextY + 1) + "M");
        const auto shown = terminal.ReadUntil(sent + kGiveUp, nextX, nextY);
        if (shown == Clock::time_point{}) {
            state.SkipWithError("the movement never reached the picture");
            return;
        }
        x = nextX;
        y = nextY;
        const auto latency = shown - sent;
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
        samples.push_back(Milliseconds(latency));
    }
    SetSampleCounters(state, samples);
}

// From starting the program to the read that completes its first frame,
// with the terminal answering its start-up queries or never answering.
void FirstPicture(benchmark::State& state, bool answers) {
    StartFileDirectory directory(kCursorScript);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        ProgramOnTerminal terminal(GridhostProgram(), {}, kColumns, kRows, answers);
        if (!terminal.Started()) {
            state.SkipWithError("the program could not be started");
            return;
        }
        const auto shown = terminal.ReadUntil(start + kGiveUp, 0, 0);
        if (shown == Clock::time_point{}) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        samples.push_back(Milliseconds(shown - start));
    }
    state.counters["median_ms"] = Quantile(samples, 0.5);
    state.counters["worst_ms"] = Quantile(samples, 1.0);
}

// Its floor: a program that writes one such frame and ends (printf).
void FirstPictureFloor(benchmark::State& state) {
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        ProgramOnTerminal terminal("/usr/bin/printf", {"\\033[?2026h@\\033[?2026l"}, kColumns, kRows);
        const auto shown = terminal.ReadUntil(start + kGiveUp, 0, 0);
        if (!terminal.Started() || shown == Clock::time_point{}) {
            state.SkipWithError("printf's frame did not come");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        samples.push_back(Milliseconds(shown - start));
    }
    state.counters["median_ms"] = Quantile(samples, 0.5);
    state.counters["worst_ms"] = Quantile(samples, 1.0);
}

}  // namespace

BENCHMARK_CAPTURE(FirstPicture, Answered, true)
    ->Name("Latency/FirstPicture/Answered")
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPicture, Unanswered, false)
    ->Name("Latency/FirstPicture/Unanswered")
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPictureFloor)
    ->Name("Latency/FirstPicture/Floor")
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// One long run of its own: repetitions would only repeat the same sample.
BENCHMARK_CAPTURE(MouseMoveToPicture, Spinning, std::vector<std::string>())
    ->Name("Latency/MouseMoveToPicture")
    ->UseManualTime()
    ->Iterations(kSamples)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MouseMoveToPicture, LowPower, std::vector<std::string>{"--low-power"})
    ->Name("Latency/MouseMoveToPicture/LowPower")
    ->UseManualTime()
    ->Iterations(kSamples)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
