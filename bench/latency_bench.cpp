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

// Counts Enter presses on row 1; Escape ends the run.
const char kTapScript[] = R"lua(
local presses = 0
function Update(dt)
    if IsEnterPressed() then presses = presses + 1 end
    return IsEscapePressed()
end
function Draw()
    Clear()
    local text = "E" .. presses .. "."
    for i = 1, #text do DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black) end
end
)lua";

// Reads until row 1 says `presses`; the time of the read that showed it.
Clock::time_point ReadUntilPresses(ProgramOnTerminal& terminal, int presses, Clock::time_point deadline) {
    const std::string want = "E" + std::to_string(presses) + ".";
    while (Clock::now() < deadline) {
        const auto shown = terminal.ReadUntil(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
        (void)shown;
        if (terminal.Row(0).compare(0, want.size(), want) == 0) {
            return Clock::now();
        }
    }
    return {};
}

// Enter taps in a terminal without key releases, as a legacy terminal
// sends them (its bytes alone, each press and repeat one byte): a key held
// for a second first (X's default repeat: first after 660 ms, then every
// 40 ms), which must count once; then taps at random distances of 0.25 to
// 0.9 s, and taps more than a second apart, each timed from its byte to the
// frame that counts it.
void TapsAfterAHold(benchmark::State& state) {
    StartFileDirectory directory(kTapScript);
    ProgramOnTerminal terminal(GridhostProgram(), {}, kColumns, kRows);
    if (!terminal.Started() || ReadUntilPresses(terminal, 0, Clock::now() + kGiveUp) == Clock::time_point{}) {
        state.SkipWithError("no first frame");
        return;
    }
    const auto Pause = [&](int ms) { terminal.ReadUntil(Clock::now() + std::chrono::milliseconds(ms)); };
    // The hold.
    const auto held = Clock::now();
    terminal.Send("\r");
    for (int at = 660; at < 1000; at += 40) {
        terminal.ReadUntil(held + std::chrono::milliseconds(at));
        terminal.Send("\r");
    }
    if (ReadUntilPresses(terminal, 1, Clock::now() + kGiveUp) == Clock::time_point{}) {
        state.SkipWithError("the hold was not seen");
        return;
    }
    Pause(1200);
    if (terminal.Row(0).compare(0, 3, "E1.") != 0) {
        state.SkipWithError("the hold counted more than once");
        return;
    }
    std::mt19937 random(4321);
    std::uniform_int_distribution<int> near(250, 900);
    std::uniform_int_distribution<int> apart(1000, 1500);
    std::vector<double> nearSamples;
    std::vector<double> apartSamples;
    int presses = 1;
    for (auto _ : state) {
        for (const bool isNear : {true, false}) {
            for (int tap = 0; tap < (isNear ? 60 : 30); ++tap) {
                Pause(isNear ? near(random) : apart(random));
                const auto sent = Clock::now();
                terminal.Send("\r");
                const auto shown = ReadUntilPresses(terminal, ++presses, sent + kGiveUp);
                if (shown == Clock::time_point{}) {
                    state.SkipWithError("a tap was not seen");
                    return;
                }
                (isNear ? nearSamples : apartSamples).push_back(Milliseconds(shown - sent));
            }
        }
    }
    terminal.Send("\x1b");
    state.counters["near_median_ms"] = Quantile(nearSamples, 0.5);
    state.counters["near_p95_ms"] = Quantile(nearSamples, 0.95);
    state.counters["apart_median_ms"] = Quantile(apartSamples, 0.5);
    state.counters["apart_p95_ms"] = Quantile(apartSamples, 0.95);
}

}  // namespace

BENCHMARK(TapsAfterAHold)
    ->Name("Latency/TapsAfterAHold")
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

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
