#include "tests/environment/host_runner.h"

#include "tests/support/host_runs.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1000000;
constexpr std::int64_t kTicksPerStep = 20000;  // 0.02 s: one update step

}  // namespace

SteppedRun RunHostStepped(const std::function<void(int pass)>& beforePass, int passLimit) {
    SteppedRun run;
    // The first read is the frame clock's start; each later one begins a pass.
    run.exitStatus = RunHostWithCounter(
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
