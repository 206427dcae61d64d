#include "app/command_line.h"

#include <cstring>

#include "platform/api/grid_size.h"

namespace {

CommandLine Mistake(const std::string& line) {
    CommandLine mistake;
    mistake.action = CommandLine::Action::Mistake;
    mistake.mistake = line;
    return mistake;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    bool askedHelp = false;
    bool askedVersion = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool option = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (!option) {
            if (!line.gameDir.empty()) {
                return Mistake(std::string("more than one game folder: '") + line.gameDir + "' and '" +
                               argument + "'");
            }
            if (argument[0] == '\0') {
                return Mistake("an empty game folder name");
            }
            line.gameDir = argument;
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            askedHelp = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            askedVersion = true;
        } else if (std::strcmp(argument, "--watch") == 0) {
            line.watch = true;
        } else if (std::strcmp(argument, "--trace") == 0) {
            line.trace = true;
        } else if (std::strcmp(argument, "--low-power") == 0) {
            line.lowPower = true;
        } else {
            return Mistake(std::string("unknown option '") + argument + "'");
        }
    }
    // Asking for help or the version is answered whatever else was given,
    // once the whole line is known to make sense.
    if (askedHelp) {
        line.action = CommandLine::Action::Help;
    } else if (askedVersion) {
        line.action = CommandLine::Action::Version;
    }
    return line;
}

std::string UsageText(const char* guide) {
    const std::string grid = std::to_string(kGridColumns) + " x " + std::to_string(kGridRows);
    return "Usage: gridhost [OPTIONS] [GAME_DIR]\n"
           "Runs the Lua game in GAME_DIR, by default the current folder: its\n"
           "FilesToLoad.lua defines Update(dt) and Draw(), on an " + grid + " grid.\n"
           "\n"
           "Options:\n"
           "  --watch    run the game again from the start whenever one of its\n"
           "             .lua files, or a file it loaded, is saved\n"
           "  --trace    show the Lua stack traceback, and hints, in every error box\n"
           "  --low-power\n"
           "             wait between the game's steps and frames, at the same\n"
           "             times, instead of keeping a processor busy\n"
           "  --help     show this help and end\n"
           "  --version  show the version and end\n"
           "\n"
           "The script author's guide:\n  " +
           guide + "\n";
}
