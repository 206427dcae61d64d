// Taps of Enter in real terminals that send no key releases (xterm,
// rxvt-unicode, and tmux inside xterm), under a virtual X server of their
// own with X's default repeat (first after 660 ms, then 25 a second),
// typed by xdotool as a keyboard types them: a key held for a second
// first, which must count once; then instant taps (press and release
// together) at random distances of 0.25 to 0.9 s and taps 1.1 to 1.6 s
// apart, in one random order so that both see the same load; then a hold
// again, once more one press. Each tap is timed from starting xdotool to
// the debug line that the Update which saw it wrote: the same way for
// both kinds of tap, so that the ratio is what the program's wait for a
// repeat adds.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/sample_counters.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/x_terminal_run.h"
#include "tests/support/files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Each Enter press seen, numbered; "ready" once it has run a while.
const char kCounter[] =
    "local presses, updates = 0, 0\n"
    "function Update(dt)\n"
    "  updates = updates + 1\n"
    "  if updates == 10 then WriteDebug('ready') end\n"
    "  if IsEnterPressed() then presses = presses + 1 WriteDebug('enter ' .. presses) end\n"
    "  return IsEscapePressed()\n"
    "end\n"
    "function Draw() end\n";

constexpr char kTmuxSocket[] = "gridhost-bench-taps";
// Within the minute that XTerminalRun gives a terminal.
constexpr int kTapsOfEachKind = 20;

int Presses(XTerminalRun& run) {
    int presses = 0;
    for (const std::string& line : run.Seen()) {
        presses += line.compare(0, 6, "enter ") == 0 ? 1 : 0;
    }
    return presses;
}

// Waits until `count` presses have been seen, looking at the log's size
// every half a millisecond; when, or the epoch after two seconds.
Clock::time_point WaitForPresses(XTerminalRun& run, int count) {
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    off_t size = -1;
    while (Clock::now() < giveUp) {
        struct stat status;
        if (stat(run.log.c_str(), &status) == 0 && status.st_size != size) {
            const auto seen = Clock::now();
            size = status.st_size;
            if (Presses(run) >= count) {
                return seen;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return Clock::time_point{};
}

// xdotool started on the display without a shell, not waited for.
pid_t StartXdotool(const std::string& display, const std::vector<std::string>& words) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).compare(0, 8, "DISPLAY=") != 0) {
            environment.push_back(*entry);
        }
    }
    environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

void Reap(pid_t pid) {
    int status = 0;
    if (pid > 0) {
        waitpid(pid, &status, 0);
    }
}

// A held Enter, one second: one press more, or an error.
bool HoldCountsOnce(XTerminalRun& run, int& presses, std::string& error) {
    run.Run("xdotool keydown Return sleep 1 keyup Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const int now = Presses(run);
    if (now != presses + 1) {
        error = "a hold of a second counted " + std::to_string(now - presses) + " presses";
        return false;
    }
    presses = now;
    return true;
}

void TerminalTaps(benchmark::State& state, const char* terminal) {
    const bool inTmux = std::string(terminal).find("tmux") != std::string::npos;
    XTerminalRun run(terminal, kCounter);
    if (run.x.display.empty() || !run.started) {
        state.SkipWithError("the terminal did not start the program");
        return;
    }
    run.Run("xdotool mousemove 100 100");  // the keys go to the window under the pointer
    int presses = 0;
    std::string error;
    std::vector<double> nearSamples;
    std::vector<double> apartSamples;
    for (auto _ : state) {
        if (!HoldCountsOnce(run, presses, error)) {
            break;
        }
        std::vector<bool> kinds(2 * kTapsOfEachKind, false);
        std::fill(kinds.begin(), kinds.begin() + kTapsOfEachKind, true);
        std::mt19937 random(1234);
        std::shuffle(kinds.begin(), kinds.end(), random);
        std::uniform_int_distribution<int> near(250, 900);
        std::uniform_int_distribution<int> apart(1100, 1600);
        auto sent = Clock::now();
        for (const bool isNear : kinds) {
            std::this_thread::sleep_until(sent + std::chrono::milliseconds(isNear ? near(random) : apart(random)));
            sent = Clock::now();
            const pid_t xdotool = StartXdotool(run.x.display, {"key", "Return"});
            const auto seen = WaitForPresses(run, presses + 1);
            Reap(xdotool);
            if (seen == Clock::time_point{} || Presses(run) != presses + 1) {
                error = "a tap was not seen once";
                break;
            }
            ++presses;
            (isNear ? nearSamples : apartSamples).push_back(Milliseconds(seen - sent));
        }
        if (error.empty()) {
            // Apart from the last tap, as a hold that began within a
            // repeat's interval of it would be its repeats.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            HoldCountsOnce(run, presses, error);
        }
    }
    if (inTmux) {
        RunCommand(std::string("tmux -L ") + kTmuxSocket + " kill-server 2>/dev/null");
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["near_median_ms"] = Quantile(nearSamples, 0.5);
    state.counters["near_p95_ms"] = Quantile(nearSamples, 0.95);
    state.counters["apart_median_ms"] = Quantile(apartSamples, 0.5);
    state.counters["apart_p95_ms"] = Quantile(apartSamples, 0.95);
}

const char kTmuxInXterm[] =
    "xterm -geometry 90x30+0+0 -e tmux -L gridhost-bench-taps -f /dev/null new-session";

}  // namespace

BENCHMARK_CAPTURE(TerminalTaps, xterm, kXterm)->Name("Taps/xterm")->Iterations(1)->Repetitions(1);
BENCHMARK_CAPTURE(TerminalTaps, urxvt, kRxvt)->Name("Taps/rxvt-unicode")->Iterations(1)->Repetitions(1);
BENCHMARK_CAPTURE(TerminalTaps, tmux, kTmuxInXterm)->Name("Taps/tmux in xterm")->Iterations(1)->Repetitions(1);

BENCHMARK_MAIN();
