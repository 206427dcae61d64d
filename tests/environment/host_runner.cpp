#include "tests/environment/host_runner.h"

#include <cstdio>
#include <cstdlib>

#include "app/run_host.h"
#include "tests/scripted_platform/scripted_platform.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1000000;
constexpr std::int64_t kTicksPerStep = 20000;  // 0.02 s: one update step

}  // namespace

SteppedRun RunHostStepped(const std::function<void(int pass)>& beforePass, int passLimit) {
    SteppedRun run;
    int reads = 0;
    scripted::Recorded().frequency = kTicksPerSecond;
    // The first read is the frame clock's start; each later one begins a pass.
    scripted::Recorded().counter = [&]() -> std::int64_t {
        ++reads;
        if (reads >= 2) {
            run.passes = reads - 1;
            if (run.passes > passLimit) {
                std::fprintf(stderr, "the script was still running after %d passes\n", passLimit);
                std::abort();
            }
            beforePass(run.passes);
        }
        return (reads - 1) * kTicksPerStep;
    };
    run.exitStatus = RunHost();
    scripted::Recorded().counter = nullptr;
    return run;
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
