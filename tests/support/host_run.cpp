#include "tests/support/host_run.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/run_host.h"
#include "tests/support/scripted_platform.h"

namespace hostrun {

const char kCloseProbe[] =
    "local probe = newproxy(true)\n"
    "getmetatable(probe).__gc = function() WriteDebug('state closed') end\n"
    "keepProbe = probe\n";

namespace {

// The i-th counter read (0 is the frame clock's own) gives `reading(i)`.
// The platform's record is left for the caller to read.
int RunOnCounter(std::int64_t frequency, std::function<std::int64_t(int read)> reading, int readLimit,
                 Pacing pacing = Pacing::Spin) {
    scripted::Recorded().frequency = frequency;
    int reads = 0;
    scripted::Recorded().counter = [reading = std::move(reading), &reads, readLimit]() {
        if (reads > readLimit) {
            std::fprintf(stderr, "the frame loop was still running after %d counter reads\n", readLimit);
            std::abort();
        }
        return reading(reads++);
    };
    const int status = RunHost(ScriptOptions(), pacing);
    scripted::Recorded().counter = nullptr;
    return status;
}

constexpr int kReadLimit = 1000000;

std::string BufferName(HANDLE handle) {
    const std::vector<HANDLE>& created = scripted::Recorded().created;
    for (std::size_t i = 0; i < created.size(); ++i) {
        if (created[i] == handle) {
            return std::to_string(i + 1);
        }
    }
    return "unknown";
}

// Sorts the recorded calls into start-up, passes and shutdown.
HostRun ReadRecord(int status) {
    const scripted::Platform& recorded = scripted::Recorded();
    HostRun run;
    run.status = status;
    std::size_t debugIndex = 0;
    std::size_t boxIndex = 0;
    std::size_t counterIndex = 0;
    std::size_t closedIndex = 0;
    std::size_t modeIndex = 0;
    bool frequencyRead = false;
    bool shuttingDown = false;
    for (const std::string& call : recorded.calls) {
        std::string event;
        if (call == "QueryPerformanceFrequency") {
            frequencyRead = true;
        } else if (call == "QueryPerformanceCounter") {
            const std::int64_t value = recorded.counterValues.at(counterIndex++);
            if (frequencyRead && !run.clockBuilt) {
                run.clockBuilt = true;
                run.clockStart = value;
            } else {
                run.passes.push_back({value, {}});
            }
        } else if (call == "GetNumberOfConsoleInputEvents") {
            event = "poll";
        } else if (call == "WriteConsoleOutputW") {
            event = "present";
        } else if (call == "OutputDebugStringA") {
            const std::string& text = recorded.debugWrites.at(debugIndex++);
            if (text != "\n") {
                event = text;
            }
            // Before the clock exists the state must still be open.
            shuttingDown = shuttingDown || (run.clockBuilt && text == "state closed");
        } else if (call == "MessageBoxA") {
            const scripted::MessageBoxShown& box = recorded.boxes.at(boxIndex++);
            event = "box " + box.caption + ": " + box.text;
        } else if (call == "SetConsoleMode") {
            const DWORD mode = recorded.modesSet.at(modeIndex++);
            if (shuttingDown) {
                event = mode == scripted::kFoundInputMode ? "mode put back" : "mode " + std::to_string(mode);
            }
        } else if (call == "CloseHandle") {
            shuttingDown = true;
            event = "close " + BufferName(recorded.closed.at(closedIndex++));
        }
        if (event.empty()) {
            continue;
        } else if (shuttingDown) {
            run.shutdown.push_back(event);
        } else if (!run.clockBuilt) {
            run.startUp.push_back(event);
        } else if (!run.passes.empty()) {
            run.passes.back().events.push_back(event);
        } else {
            // Between the clock's reading and the first pass nothing runs.
            run.startUp.push_back("after the clock: " + event);
        }
    }
    return run;
}

}  // namespace

int RunToEnd() {
    scripted::Reset();
    return RunOnCounter(1000, [](int read) { return std::int64_t{read} + 1; }, kReadLimit);
}

SteppedRun RunStepped(const std::function<void(int pass)>& beforePass, int passLimit) {
    constexpr std::int64_t kTicksPerSecond = 1000000;
    constexpr std::int64_t kTicksPerStep = 20000;  // 0.02 s: one update step
    SteppedRun run;
    // The first read is the frame clock's start; each later one begins a pass.
    run.exitStatus = RunOnCounter(
        kTicksPerSecond,
        [&](int read) {
            if (read >= 1) {
                run.passes = read;
                beforePass(read);
            }
            return read * kTicksPerStep;
        },
        passLimit);
    return run;
}

HostRun RunWithCounter(std::int64_t frequency, std::function<std::int64_t(int read)> reading) {
    scripted::Reset();
    return ReadRecord(RunOnCounter(frequency, std::move(reading), kReadLimit));
}

HostRun RunWaiting(std::int64_t frequency, std::function<std::int64_t(int read)> reading,
                   std::function<bool(std::int64_t deadline)> wait) {
    scripted::Reset();
    scripted::Recorded().wait = std::move(wait);
    return ReadRecord(RunOnCounter(frequency, std::move(reading), kReadLimit, Pacing::Wait));
}

HostRun RunWithReadings(std::int64_t frequency, const std::vector<std::int64_t>& readings) {
    return RunWithCounter(frequency, [readings, frequency](int i) {
        const std::int64_t index = i;
        const std::int64_t last = static_cast<std::int64_t>(readings.size()) - 1;
        if (index <= last) {
            return readings[static_cast<std::size_t>(index)];
        }
        return readings.back() + (index - last) * frequency;
    });
}

std::vector<std::string> PassSummaries(const HostRun& run, std::size_t count) {
    std::vector<std::string> summaries;
    for (std::size_t i = 0; i < run.passes.size() && i < count; ++i) {
        std::string summary;
        for (const std::string& event : run.passes[i].events) {
            summary += (summary.empty() ? "" : ", ") + event;
        }
        summaries.push_back(summary);
    }
    return summaries;
}

std::string CountingScript(int stopAt) {
    return "local updates = 0\n"
           "function Update(dt)\n"
           "  updates = updates + 1\n"
           "  if dt == 0.0199999995529651641845703125 then WriteDebug('update')\n"
           "  else WriteDebug(string.format('update dt=%.17g', dt)) end\n"
           "  return updates == " +
           std::to_string(stopAt) +
           "\n"
           "end\n"
           "function Draw() WriteDebug('draw') end\n";
}

std::string BoxesShown() {
    std::string lines;
    for (const scripted::MessageBoxShown& box : scripted::Recorded().boxes) {
        lines += box.caption + "|" + box.text + "|" + std::to_string(box.type) + "\n";
    }
    return lines;
}

std::vector<std::string> PictureRows(const std::vector<CHAR_INFO>& cells) {
    std::vector<std::string> rows;
    for (size_t start = 0; start + 80 <= cells.size(); start += 80) {
        std::string row;
        for (size_t i = start; i < start + 80; ++i) {
            const WCHAR code = cells[i].Char.UnicodeChar;
            row += code < 128 ? static_cast<char>(code) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace hostrun
