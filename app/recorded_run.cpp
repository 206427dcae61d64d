#include "app/recording_runs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/run_pictures.h"
#include "console/console.h"
#include "console/console_tape.h"
#include "platform/api/counter.h"
#include "platform/api/shared_recording.h"
#include "record/run_tape.h"

namespace {

// A page keeps its run in its memory whatever the game, for as long as it
// runs: past this much (hours of most games) only the run up to there is
// kept, so that a long visit cannot use up the page's memory.
constexpr std::size_t kKeptInMemory = std::size_t{8} << 20;

// The loop's notes while the run is kept: each pass, the records its poll
// took and the picture it presented go to the tape.
struct KeptPasses {
    recording::RunTape& tape;
    ConsoleTape& consoleTape;
    Console& console;
    RunPictures& pictures;

    bool toldFull = false;

    void Stepped(std::int64_t now) {
        tape.Stepped(now, consoleTape.taken);
        if (RecordingWanted()) {
            ShareRecording(tape.Snapshot());
        }
        if (tape.Full() && !toldFull) {
            toldFull = true;
            std::fprintf(stderr, "gridhost: the run kept in the page's memory has reached %u MiB; it is kept up to "
                                 "here, and what follows is not\n", static_cast<unsigned>(kKeptInMemory >> 20));
        }
    }
    void Drawing(std::int64_t now) { tape.Drawing(now); }
    void Presented() {
        const ScreenBuffer& shown = *console.front;
        tape.Presented(shown.cells, static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
        pictures.Picture(shown.cells, shown.width, shown.height, tape.LastDrawMs());
    }
};

const char* PlatformName() {
#if defined(_WIN32)
    return "windows";
#elif defined(__EMSCRIPTEN__)
    return "web";
#else
    return "posix";
#endif
}

recording::Header RecordingHeader(const ScriptOptions& options, const char* programVersion) {
    recording::Header header;
    header.program = programVersion;
    header.platform = PlatformName();
    std::error_code error;
    header.game = std::filesystem::current_path(error).filename().string();
    header.trace = options.trace;
    header.randomDivisor = RAND_MAX;
    header.clockDivisor = CLOCKS_PER_SEC;
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    header.timeDivisor = frequency.QuadPart > 0 ? static_cast<std::uint64_t>(frequency.QuadPart) : 1;
    return header;
}

}  // namespace

int RunRecording(const ScriptOptions& scriptOptions, const RecordingOptions& run, const char* programVersion,
                 Pacing pacing) {
    recording::RunTape tape;
    std::string problem;
#if defined(__EMSCRIPTEN__)
    // In a page the run is held in memory: the page may ask for it.
    const bool inMemory = true;
#else
    const bool inMemory = false;
#endif
    if (!tape.Keep(run.record, RecordingHeader(scriptOptions, programVersion), problem, inMemory,
                   inMemory ? kKeptInMemory : SIZE_MAX)) {
        std::fprintf(stderr, "gridhost: cannot write the recording '%s': %s\n", run.record.c_str(), problem.c_str());
        return 2;
    }
    RunPictures pictures;
    if (!pictures.Open(run, problem)) {
        std::fprintf(stderr, "gridhost: %s\n", problem.c_str());
        return 2;
    }
    ScriptOptions options = scriptOptions;
    options.tape = &tape;
    {
        Console console;
        ConsoleTape consoleTape;
        consoleTape.keeping = true;
        console.tape = &consoleTape;
        ScriptHost scriptHost(console, options);
        FrameClock clock(kFramesPerSecond);
        tape.StartClock(clock.lastSample, clock.frequency);
        if (!scriptHost.stop) {
            KeptPasses notes{tape, consoleTape, console, pictures};
            RunFrameLoop(console, scriptHost, clock, [] { return false; }, notes, pacing);
        }
        tape.Ended(0);
    }
    pictures.Finish();
    if (!pictures.Problem().empty()) {
        std::fprintf(stderr, "gridhost: the pictures of the run stopped short: %s\n", pictures.Problem().c_str());
    }
    if (!tape.WriteProblem().empty()) {
        std::fprintf(stderr, "gridhost: the recording '%s' stopped short: %s\n", run.record.c_str(),
                     tape.WriteProblem().c_str());
    }
    return 0;
}
