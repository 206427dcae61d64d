// Input to picture: the real program on a pseudo-terminal, this process
// playing the terminal emulator (libvterm reads every byte the program
// writes and answers its queries). A mouse movement is typed at a random
// moment, and the time until the first complete frame that shows the
// cursor's mark at the new cell is read is one sample. The frame loop polls
// input once per update step and draws at most 30 times a second, so the
// bound is one step plus one frame: 20 + 33.3 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/pseudo_terminal.h"
#include "bench/start_file_directory.h"
#include "bench/sample_counters.h"
#include "tests/support/emulated_screen.h"
#include "tests/support/program.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The end of a synchronized update: everything before it is one whole frame.
const std::string kFrameEnd = "\x1b[?2026l";

// The program on the slave side of a pseudo-terminal, its screen kept in
// libvterm.
class ProgramOnTerminal {
public:
    // With `answers`, libvterm's answers to the program's queries are sent
    // back; without, the terminal never answers. `argument`, when given, is
    // the program's one argument.
    explicit ProgramOnTerminal(const char* program, bool answers = true, const char* argument = nullptr)
        : master(-1), child(-1), screen(kColumns, kRows), matched(0) {
        if (answers) {
            screen.SendAnswersTo(Answer, this);
        }
        winsize size{};
        size.ws_col = kColumns;
        size.ws_row = kRows;
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            execl(program, program, argument, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ProgramOnTerminal() {
        if (child > 0) {
            Send("\r");  // Enter ends the run
            const auto deadline = Clock::now() + kGiveUp;
            int status = 0;
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    break;
                }
                ReadUntil(Clock::now() + std::chrono::milliseconds(5));
            }
        }
        if (master >= 0) {
            close(master);
        }
    }
    ProgramOnTerminal(const ProgramOnTerminal&) = delete;
    ProgramOnTerminal& operator=(const ProgramOnTerminal&) = delete;

    bool Started() const { return child > 0; }

    void Send(const std::string& bytes) { WriteWhole(master, bytes.data(), bytes.size()); }

    // Reads and shows what comes until `deadline`. Returns the time of the
    // first read that completed a frame showing the mark at (column, row),
    // 0-based, or nothing (a default time point) if none did.
    Clock::time_point ReadUntil(Clock::time_point deadline, int column = -1, int row = -1) {
        char buffer[65536];
        for (;;) {
            const auto now = Clock::now();
            if (now >= deadline) {
                return {};
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            pollfd ready{master, POLLIN, 0};
            const int waiting = poll(&ready, 1, static_cast<int>(left.count()) + 1);
            if (waiting < 0 && errno == EINTR) {
                continue;
            }
            if (waiting <= 0) {
                continue;
            }
            const ssize_t count = read(master, buffer, sizeof buffer);
            const auto readAt = Clock::now();
            if (count <= 0) {
                return {};  // the program has gone
            }
            if (Show(buffer, static_cast<std::size_t>(count), column, row)) {
                return readAt;
            }
        }
    }

private:
    static void Answer(const char* bytes, std::size_t length, void* self) {
        const ProgramOnTerminal* terminal = static_cast<const ProgramOnTerminal*>(self);
        WriteWhole(terminal->master, bytes, length);
    }

    // Feeds the bytes to the emulator a frame at a time; true when a frame
    // that ends in them shows the mark at (column, row).
    bool Show(const char* bytes, std::size_t length, int column, int row) {
        bool shown = false;
        std::size_t from = 0;
        for (std::size_t i = 0; i < length; ++i) {
            matched = bytes[i] == kFrameEnd[matched] ? matched + 1 : (bytes[i] == kFrameEnd[0] ? 1 : 0);
            if (matched == kFrameEnd.size()) {
                matched = 0;
                screen.Feed(bytes + from, i + 1 - from);
                from = i + 1;
                shown = shown || ShowsMark(column, row);
            }
        }
        screen.Feed(bytes + from, length - from);
        return shown;
    }

    bool ShowsMark(int column, int row) const {
        if (column < 0) {
            return false;
        }
        return screen.Cell(column, row).chars[0] == '@';
    }

    int master;
    pid_t child;
    EmulatedScreen screen;
    std::size_t matched;  // bytes of kFrameEnd matched so far
};

void MouseMoveToPicture(benchmark::State& state) {
    StartFileDirectory directory(kCursorScript);
    ProgramOnTerminal terminal(GridhostProgram().c_str());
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
        ProgramOnTerminal terminal(GridhostProgram().c_str(), answers);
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
        ProgramOnTerminal terminal("/usr/bin/printf", true, "\\033[?2026h@\\033[?2026l");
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
BENCHMARK(MouseMoveToPicture)
    ->Name("Latency/MouseMoveToPicture")
    ->UseManualTime()
    ->Iterations(kSamples)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
