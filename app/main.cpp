#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/command_line.h"
#include "app/game_info.h"
#include "app/program_facts.h"
#include "app/recording_runs.h"
#include "app/run_host.h"
#include "platform/api/windows_console_api.h"
#include "platform/api/enter_directory.h"
#include "platform/api/module_file_name.h"
#include "script/memory_limit.h"
#if !defined(__EMSCRIPTEN__)
#include "app/watch_run.h"
#include "pack/pack_command.h"
#include "platform/api/file_tree.h"
#endif

namespace {

// Said before any console or terminal call: nothing of the terminal has
// been touched yet.
int Refuse(const std::string& line) {
    std::fprintf(stderr, "gridhost: %s\n%s", line.c_str(), UsageText(kGuideLocation).c_str());
    return 2;
}

#if !defined(__EMSCRIPTEN__)
// The folder that has no start file, for the line said at exit.
std::string missingStartFolder;

// Runs at exit after the terminal is put back (its own handler, registered
// later, runs first), so that the line comes below the box's text.
void SayMissingStartFile() {
    std::fprintf(stderr, "gridhost: there is no FilesToLoad.lua in %s, the game's folder\n",
                 missingStartFolder.c_str());
}

// A run whose start file is missing shows the library's box as always, and
// names the folder, whole, at the end.
void NoteMissingStartFile() {
    if (KindOf("FilesToLoad.lua") == EntryKind::Other) {
        missingStartFolder = CurrentFolder();
        std::atexit(SayMissingStartFile);
    }
}

// The title of GameInfo.txt on the window while the game plays, the one
// before put back after; without the file, nothing.
class GameTitle {
public:
    GameTitle() {
        std::string text;
        if (!ReadRegularFile(kGameInfoName, text) || ParseGameInfo(text).title.empty()) {
            return;
        }
        kept = GetConsoleTitleA(before, sizeof before) != 0;
        SetConsoleTitleA(ParseGameInfo(text).title.c_str());
    }
    ~GameTitle() {
        if (kept) {
            SetConsoleTitleA(before);
        }
    }
    GameTitle(const GameTitle&) = delete;
    GameTitle& operator=(const GameTitle&) = delete;

private:
    char before[1024] = {};
    bool kept = false;
};

int Pack(const CommandLine& line) {
    PackRequest request;
    request.kind = line.packKind;
    request.gameDir = line.gameDir;
    request.out = line.packOut;
    request.zip = line.zip;
    request.trace = line.trace;
    request.lowPower = line.lowPower;
    request.templates = line.templates;
    request.attract = line.attract;
    return RunPack(request);
}
#endif

// Whether GameInfo.txt, if the game has one, asks for the loop that waits.
bool GameAsksLowPower() {
    std::ifstream file(kGameInfoName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseGameInfo(text).lowPower;
}

// A file named on the command line, as a path that still finds it once
// the game's folder is entered.
std::string FromHere(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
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
    case CommandLine::Action::Pack:
#if defined(__EMSCRIPTEN__)
        return Refuse("--pack is not offered in the browser");
#else
        return Pack(line);
#endif
    case CommandLine::Action::Run:
        break;
    }
    RecordingOptions run = line.recording;
    for (std::string* file : {&run.record, &run.replay, &run.gif, &run.png, &run.cast}) {
        *file = FromHere(*file);
    }
    std::string reason;
    if (!line.gameDir.empty() && !EnterDirectory(line.gameDir, reason)) {
        return Refuse("cannot enter the game folder '" + line.gameDir + "': " + reason);
    }
    // Said before the terminal is taken, so that it stays readable there.
    const std::string complaint = ChosenMemoryLimitComplaint();
    if (!complaint.empty()) {
        std::fprintf(stderr, "gridhost: %s\n", complaint.c_str());
    }
    ScriptOptions options;
    options.trace = line.trace || line.watch;
    options.noteLoads = line.watch;
    // The player's option, or the game's own word.
    const Pacing pacing = line.lowPower || GameAsksLowPower() ? Pacing::Wait : Pacing::Spin;
#if !defined(__EMSCRIPTEN__)
    options.noteWrites = true;
    const GameTitle title;
    if (line.watch) {
        return RunWatching(options, pacing);
    }
    NoteMissingStartFile();
#else
    // A page has no files that an author saves: no watching there.
    if (line.watch) {
        return Refuse("--watch is not offered in the browser");
    }
#endif
    if (!run.replay.empty()) {
        return RunReplay(options, run, pacing);
    }
    if (!run.record.empty()) {
        return RunRecording(options, run, kProgramVersion, pacing);
    }
    return RunHost(options, pacing);
}
