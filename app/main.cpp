#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/program_facts.h"
#include "app/run_host.h"
#include "platform/api/enter_directory.h"
#include "platform/api/module_file_name.h"
#if !defined(__EMSCRIPTEN__)
#include "app/watch_run.h"
#endif

namespace {

// Said before any console or terminal call: nothing of the terminal has
// been touched yet.
int Refuse(const std::string& line) {
    std::fprintf(stderr, "gridhost: %s\n%s", line.c_str(), UsageText(kGuideLocation).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    NoteProgramArgument(argc > 0 ? argv[0] : nullptr);
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(UsageText(kGuideLocation).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("gridhost %s\n", kProgramVersion);
        return 0;
    case CommandLine::Action::Mistake:
        return Refuse(line.mistake);
    case CommandLine::Action::Run:
        break;
    }
    std::string reason;
    if (!line.gameDir.empty() && !EnterDirectory(line.gameDir, reason)) {
        return Refuse("cannot enter the game folder '" + line.gameDir + "': " + reason);
    }
    ScriptOptions options;
    options.trace = line.trace || line.watch;
    options.noteLoads = line.watch;
    const Pacing pacing = line.lowPower ? Pacing::Wait : Pacing::Spin;
#if !defined(__EMSCRIPTEN__)
    if (line.watch) {
        return RunWatching(options, pacing);
    }
#else
    // A page has no files that an author saves: no watching there.
    if (line.watch) {
        return Refuse("--watch is not offered in the browser");
    }
#endif
    return RunHost(options, pacing);
}
