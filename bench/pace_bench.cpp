// The loop that waits (--low-power) against the loop that spins, the real
// program of each on a pseudo-terminal of its own, side by side in the same
// seconds: the processor time each takes while the Life example runs, and
// the updates and draws a second of a script that counts them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/program_on_terminal.h"
#include "tests/support/program.h"

namespace {

using Clock = ProgramOnTerminal::Clock;

constexpr int kColumns = 100;
constexpr int kRows = 30;
constexpr auto kMeasured = std::chrono::seconds(10);

// Both programs, read in turn until `until`.
void ReadBoth(ProgramOnTerminal& a, ProgramOnTerminal& b, Clock::time_point until) {
    while (Clock::now() < until) {
        a.ReadUntil(Clock::now() + std::chrono::milliseconds(2));
        b.ReadUntil(Clock::now() + std::chrono::milliseconds(2));
    }
}

// Waits for a picture whose row 1 holds `text`; false after two seconds.
bool WaitForRow(ProgramOnTerminal& terminal, const std::string& text) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        terminal.ReadUntil(Clock::now() + std::chrono::milliseconds(5));
        if (terminal.Row(0).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Pair {
    std::unique_ptr<ProgramOnTerminal> spinning;
    std::unique_ptr<ProgramOnTerminal> waiting;
};

Pair Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> lowPower{"--low-power"};
    lowPower.insert(lowPower.end(), arguments.begin(), arguments.end());
    return {std::make_unique<ProgramOnTerminal>(GridhostProgram(), arguments, kColumns, kRows),
            std::make_unique<ProgramOnTerminal>(GridhostProgram(), lowPower, kColumns, kRows)};
}

// The Life example, running (Enter), for ten seconds: the processor time of
// each program as a share of one core.
void LifeCpu(benchmark::State& state) {
    for (auto _ : state) {
        Pair pair = Start({GRIDHOST_SOURCE_DIR "/examples/life"});
        if (!WaitForRow(*pair.spinning, "LIFE") || !WaitForRow(*pair.waiting, "LIFE")) {
            state.SkipWithError("Life did not start");
            return;
        }
        pair.spinning->Send("\r");
        pair.waiting->Send("\r");
        if (!WaitForRow(*pair.spinning, "Pause") || !WaitForRow(*pair.waiting, "Pause")) {
            state.SkipWithError("Life did not run");
            return;
        }
        ReadBoth(*pair.spinning, *pair.waiting, Clock::now() + std::chrono::seconds(1));
        const double spinningBefore = pair.spinning->CpuSeconds();
        const double waitingBefore = pair.waiting->CpuSeconds();
        const auto start = Clock::now();
        ReadBoth(*pair.spinning, *pair.waiting, start + kMeasured);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["spinning_cpu"] = (pair.spinning->CpuSeconds() - spinningBefore) / seconds;
        state.counters["low_power_cpu"] = (pair.waiting->CpuSeconds() - waitingBefore) / seconds;
        // Escape ends Life.
        pair.spinning->Send("\x1b");
        pair.waiting->Send("\x1b");
    }
}

// "updates N draws M" read off row 1.
bool Counts(ProgramOnTerminal& terminal, long& updates, long& draws) {
    return std::sscanf(terminal.Row(0).c_str(), "updates %ld draws %ld", &updates, &draws) == 2;
}

// The script that counts its calls (bench/web/rates), for ten seconds:
// updates and draws a second of each program, and its processor time.
void Rates(benchmark::State& state) {
    for (auto _ : state) {
        Pair pair = Start({GRIDHOST_SOURCE_DIR "/bench/web/rates"});
        if (!WaitForRow(*pair.spinning, "updates") || !WaitForRow(*pair.waiting, "updates")) {
            state.SkipWithError("the counting script did not start");
            return;
        }
        ReadBoth(*pair.spinning, *pair.waiting, Clock::now() + std::chrono::seconds(1));
        long updates[2][2] = {};
        long draws[2][2] = {};
        double cpu[2][2] = {};
        ProgramOnTerminal* programs[2] = {pair.spinning.get(), pair.waiting.get()};
        Clock::time_point times[2];
        for (int sample = 0; sample < 2; ++sample) {
            if (sample == 1) {
                ReadBoth(*pair.spinning, *pair.waiting, times[0] + kMeasured);
            }
            times[sample] = Clock::now();
            for (int p = 0; p < 2; ++p) {
                cpu[p][sample] = programs[p]->CpuSeconds();
                if (!Counts(*programs[p], updates[p][sample], draws[p][sample])) {
                    state.SkipWithError("row 1 holds no counts");
                    return;
                }
            }
        }
        const double seconds = std::chrono::duration<double>(times[1] - times[0]).count();
        state.SetIterationTime(seconds);
        const char* names[2] = {"spinning", "low_power"};
        for (int p = 0; p < 2; ++p) {
            const std::string name = names[p];
            state.counters[name + "_updates_per_second"] = static_cast<double>(updates[p][1] - updates[p][0]) / seconds;
            state.counters[name + "_draws_per_second"] = static_cast<double>(draws[p][1] - draws[p][0]) / seconds;
            state.counters[name + "_cpu"] = (cpu[p][1] - cpu[p][0]) / seconds;
        }
        // Ctrl+C ends the script, which never ends by itself.
        pair.spinning->Send("\x03");
        pair.waiting->Send("\x03");
    }
}

}  // namespace

BENCHMARK(LifeCpu)->Name("Pace/Life")->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(Rates)->Name("Pace/Rates")->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
