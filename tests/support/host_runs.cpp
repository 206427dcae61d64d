#include "tests/support/host_runs.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/run_host.h"
#include "tests/scripted_platform/scripted_platform.h"

int RunHostWithCounter(std::int64_t frequency, std::function<std::int64_t(int read)> reading,
                       int readLimit) {
    scripted::Recorded().frequency = frequency;
    int reads = 0;
    scripted::Recorded().counter = [reading = std::move(reading), &reads, readLimit]() {
        if (reads > readLimit) {
            std::fprintf(stderr, "the frame loop was still running after %d counter reads\n", readLimit);
            std::abort();
        }
        return reading(reads++);
    };
    const int status = RunHost();
    scripted::Recorded().counter = nullptr;
    return status;
}

int RunHostToEnd() {
    scripted::Reset();
    return RunHostWithCounter(1000, [](int read) { return std::int64_t{read} + 1; });
}
