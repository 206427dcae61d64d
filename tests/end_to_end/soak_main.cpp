// The soak: runs the program on a pseudo-terminal with the load of
// tests/end_to_end/soak for a given time, samples its resident size and
// the counts it reports, prints its figures as it goes and a summary at the
// end, and fails when memory grows, the rates fall or the run ends badly.
//
//   gridhost_soak <program> <load directory> <seconds>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/program.h"
#include "tests/support/pty_child.h"

namespace {

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// The extent of the C heap (its mapping, touched or not): what the resident
// size of the heap can grow to as the allocator spreads over it.
long HeapKilobytes(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        if (line.find(" [heap]") != std::string::npos) {
            inHeap = true;
        } else if (inHeap && line.rfind("Size:", 0) == 0) {
            return std::atol(line.c_str() + 5);
        }
    }
    return 0;
}

struct Report {
    long updates = 0;
    long draws = 0;
    long heavy = 0;
    double luaKilobytes = 0;
};

// The last whole report line written so far to the debug output.
class ReportReader {
public:
    explicit ReportReader(const std::string& path) : path(path), offset(0) {}

    bool Latest(Report& report) {
        std::ifstream file(path);
        file.seekg(offset);
        std::string line;
        bool found = false;
        while (std::getline(file, line) && !file.eof()) {
            offset += static_cast<std::streamoff>(line.size() + 1);
            Report parsed;
            if (std::sscanf(line.c_str(), "updates=%ld draws=%ld heavy=%ld lua_kb=%lf", &parsed.updates,
                            &parsed.draws, &parsed.heavy, &parsed.luaKilobytes) == 4) {
                report = parsed;
                found = true;
            }
        }
        return found;
    }

private:
    std::string path;
    std::streamoff offset;
};

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program> <load directory> <seconds>\n", argv[0]);
        return 2;
    }
    char* programPath = realpath(argv[1], nullptr);
    char* directoryPath = realpath(argv[2], nullptr);
    if (programPath == nullptr || directoryPath == nullptr) {
        std::fprintf(stderr, "soak: no such program or directory\n");
        return 2;
    }
    const std::string program = programPath;
    const std::string directory = directoryPath;
    std::free(programPath);
    std::free(directoryPath);
    const int seconds = std::max(std::atoi(argv[3]), 10);
    const int warmUp = std::max(10, seconds / 5);
    const int every = seconds >= 300 ? 30 : 10;

    char debugPath[] = "/tmp/gridhost-soak-XXXXXX";
    const int debugFd = mkstemp(debugPath);
    if (debugFd < 0) {
        return 2;
    }
    close(debugFd);
    ChildOptions options;
    options.standardError = debugPath;
    PtyChild child(program, directory, options);
    ReportReader reader(debugPath);

    Report first, last, atWarmUp;
    bool haveFirst = false;
    long frames = 0, framesAtFirst = 0;
    long residentAtWarmUp = 0, residentMost = 0, resident = 0;
    double luaMostInWarmUp = 0, luaMostAfter = 0;
    const auto start = std::chrono::steady_clock::now();
    double firstAt = 0, lastAt = 0;
    std::printf("soak: %d s of load from %s\n", seconds, directory.c_str());
    std::printf("%6s %9s %9s %9s %9s %9s %9s\n", "time", "updates/s", "draws/s", "frames/s", "rss_kb", "heap_kb",
                "lua_kb");
    double shownAt = 0;
    long shownUpdates = 0, shownDraws = 0, shownFrames = 0;
    bool endedEarly = false;
    bool boxShown = false;
    for (int second = 1; second <= seconds && !endedEarly; ++second) {
        child.ReadFor(1000);
        endedEarly = child.WaitForExit(0);
        const std::string drained = child.DrainOutput();
        frames += Count(drained, "\x1b[?2026h");
        if (drained.find("Lua error!") != std::string::npos || drained.find("Lua panic!") != std::string::npos) {
            std::printf("soak: the load failed: %s\n", drained.substr(drained.find("Lua ")).c_str());
            boxShown = true;
            break;
        }
        resident = ResidentKilobytes(child.Pid());
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report report;
        if (reader.Latest(report)) {
            if (!haveFirst) {
                first = report;
                firstAt = now;
                framesAtFirst = frames;
                haveFirst = true;
                shownAt = now;
                shownUpdates = report.updates;
                shownDraws = report.draws;
                shownFrames = frames;
            }
            last = report;
            lastAt = now;
            (second <= warmUp ? luaMostInWarmUp : luaMostAfter) =
                std::max(second <= warmUp ? luaMostInWarmUp : luaMostAfter, report.luaKilobytes);
        }
        if (second == warmUp) {
            atWarmUp = last;
            residentAtWarmUp = resident;
        }
        if (second > warmUp) {
            residentMost = std::max(residentMost, resident);
        }
        if (second % every == 0 && haveFirst && now > shownAt) {
            const double span = now - shownAt;
            std::printf("%5ds %9.1f %9.1f %9.1f %9ld %9ld %9.1f\n", second, (last.updates - shownUpdates) / span,
                        (last.draws - shownDraws) / span, (frames - shownFrames) / span, resident,
                        HeapKilobytes(child.Pid()), last.luaKilobytes);
            std::fflush(stdout);
            shownAt = now;
            shownUpdates = last.updates;
            shownDraws = last.draws;
            shownFrames = frames;
        }
    }
    child.Write("\x1b");  // Escape: the load's Update returns true
    const bool ended = !endedEarly && child.WaitForExit(10000);
    unlink(debugPath);

    const double span = std::max(lastAt - firstAt, 1.0);
    const double updatesPerSecond = (last.updates - first.updates) / span;
    const double drawsPerSecond = (last.draws - first.draws) / span;
    const double framesPerSecond = (frames - framesAtFirst) / span;
    std::printf("summary: %d s, %ld updates (%.1f/s), %ld draws (%.1f/s), %.1f frames/s on the terminal, "
                "%ld draws of ten million cells\n",
                seconds, last.updates, updatesPerSecond, last.draws, drawsPerSecond, framesPerSecond, last.heavy);
    std::printf("summary: resident %ld KB after %d s, at most %ld KB after that, %ld KB at the end\n",
                residentAtWarmUp, warmUp, residentMost, resident);
    std::printf("summary: Lua at most %.1f KB in the first %d s, at most %.1f KB after that\n", luaMostInWarmUp,
                warmUp, luaMostAfter);

    int failures = 0;
    const auto fail = [&failures](bool bad, const char* what) {
        if (bad) {
            std::printf("soak FAILED: %s\n", what);
            ++failures;
        }
    };
    fail(endedEarly, "the program ended before its time");
    fail(boxShown, "a message box");
    fail(!haveFirst, "no report from the load");
    fail(residentMost > residentAtWarmUp + residentAtWarmUp / 20 + 4096, "the resident size grew");
    fail(luaMostAfter > luaMostInWarmUp * 1.5 + 64, "Lua's memory grew");
    fail(updatesPerSecond < 40, "fewer than 40 updates a second");
    fail(drawsPerSecond < 25 || drawsPerSecond > 30.5, "draws not at about 30 a second");
    fail(framesPerSecond < drawsPerSecond * 0.9, "frames drawn but not shown");
    fail(!ended || !WIFEXITED(child.Status()) || WEXITSTATUS(child.Status()) != 0, "no orderly end on Escape");
    fail(!SameSettings(child.Settings(), child.SettingsBefore()), "the terminal not restored");
    std::printf(failures == 0 ? "soak passed\n" : "soak failed\n");
    return failures == 0 ? 0 : 1;
}
