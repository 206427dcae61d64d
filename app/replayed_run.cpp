#include "app/recording_runs.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/replay_verdict.h"
#include "app/run_pictures.h"
#include "console/console.h"
#include "console/console_tape.h"
#include "platform/api/counter.h"
#include "platform/api/screenless.h"
#include "record/run_tape.h"
#if !defined(__EMSCRIPTEN__)
#include "script/replay_overlay.h"
#endif

namespace {

// The run being played back, for the word at exit after a Lua panic (the
// library ends the process from inside the run).
const recording::RunTape* played = nullptr;
bool checking = false;
bool told = false;

void Tell() {
    if (played == nullptr || told) {
        return;
    }
    told = true;
    const std::string verdict = DescribeVerdict(played->Result(), checking);
    if (!verdict.empty()) {
        std::fprintf(stderr, "gridhost: %s\n", verdict.c_str());
    }
}

// Plays the recorded passes: the same polls with the same records, the same
// Updates and Draws, in the same order; at the recorded pace unless
// headless, spinning to each pass as the loop it plays back did, or with
// Pacing::Wait waiting until shortly before it.
void PlayPasses(Console& console, ScriptHost& scriptHost, recording::RunTape& tape, ConsoleTape& consoleTape,
                RunPictures& pictures, bool paced, Pacing pacing) {
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    const std::int64_t ticksPerSecond = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    const std::int64_t start = ReadCounter();
    const FrameClock clock(kFramesPerSecond);
    PassWait wait(clock);
    // The reading at which the last pass began, for how late its wait ended.
    std::int64_t began = start;
    recording::PlayedPass pass;
    while (tape.NextPass(pass)) {
        if (paced) {
            const std::int64_t due = start + static_cast<std::int64_t>(pass.ms / 1000) * ticksPerSecond +
                                     static_cast<std::int64_t>(pass.ms % 1000) * ticksPerSecond / 1000;
            if (pacing == Pacing::Wait) {
                wait.Between(began, due);
            }
            while ((began = ReadCounter()) < due) {
            }
        }
        if (pass.kind != recording::PassKind::Draw) {
            consoleTape.given.swap(pass.records);
            console.PollInput();
            scriptHost.CallUpdate(kUpdateStep);
        }
        if (pass.kind != recording::PassKind::Step) {
            scriptHost.CallDraw();
            console.Present();
            const ScreenBuffer& shown = *console.front;
            tape.Presented(shown.cells,
                           static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
            pictures.Picture(shown.cells, shown.width, shown.height, pass.ms);
        }
        if (scriptHost.stop) {
            break;
        }
    }
}

}  // namespace

int RunReplay(const ScriptOptions& scriptOptions, const RecordingOptions& run, Pacing pacing) {
    recording::RunTape tape;
    recording::Header header;
    std::string problem;
    if (!tape.Play(run.replay, header, problem)) {
        std::fprintf(stderr, "gridhost: cannot replay '%s': %s\n", run.replay.c_str(), problem.c_str());
        return 2;
    }
    RunPictures pictures;
    if (!pictures.Open(run, problem)) {
        std::fprintf(stderr, "gridhost: %s\n", problem.c_str());
        return 2;
    }
    ScriptOptions options = scriptOptions;
    options.tape = &tape;
    // The boxes read as they did when recorded.
    options.trace = header.trace;
#if !defined(__EMSCRIPTEN__)
    // What the run writes goes to a scratch folder, gone at the end: the
    // game's folder stays as it was, so that the recording checks again,
    // and nothing of it is the author's saves. (A page's replays store
    // nothing in the first place.)
    ReplayOverlay overlay;
    if (!overlay.Problem().empty()) {
        std::fprintf(stderr, "gridhost: cannot replay '%s': no scratch folder for its writes: %s\n",
                     run.replay.c_str(), overlay.Problem().c_str());
        return 2;
    }
    options.overlay = &overlay;
    options.noteWrites = false;
#endif
    tape.headless = run.headless;
    if (run.headless) {
        RunScreenless();
    }
    played = &tape;
    checking = run.check;
    std::atexit(Tell);
    {
        Console console;
        ConsoleTape consoleTape;
        consoleTape.playing = true;
        consoleTape.headless = run.headless;
        console.tape = &consoleTape;
        ScriptHost scriptHost(console, options);
        if (!scriptHost.stop) {
            PlayPasses(console, scriptHost, tape, consoleTape, pictures, !run.headless, pacing);
        }
        tape.Ended(0);
    }
    pictures.Finish();
    if (!pictures.Problem().empty()) {
        std::fprintf(stderr, "gridhost: the pictures of the run stopped short: %s\n", pictures.Problem().c_str());
    }
    Tell();
    const recording::Verdict& verdict = tape.Result();
    return run.check && (verdict.Differs() || !verdict.damage.empty()) ? 1 : 0;
}
