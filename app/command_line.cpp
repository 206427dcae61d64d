#include "app/command_line.h"

#include <cstring>
#include <vector>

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
    bool packing = false;
    // The words that are no options: the game's folder, and where its
    // package goes.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool option = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        // Options that take the next word.
        const bool takesWord = option && (std::strcmp(argument, "--pack") == 0 ||
                                          std::strcmp(argument, "--templates") == 0);
        if (takesWord && i + 1 >= argc) {
            return Mistake(std::string(argument) + " needs a word after it");
        }
        if (!option) {
            words.push_back(argument);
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
        } else if (std::strcmp(argument, "--pack") == 0) {
            line.packKind = argv[++i];
            if (line.packKind != "web" && line.packKind != "windows") {
                return Mistake("--pack makes 'web' or 'windows', not '" + line.packKind + "'");
            }
            packing = true;
        } else if (std::strcmp(argument, "--zip") == 0) {
            line.zip = true;
        } else if (std::strcmp(argument, "--templates") == 0) {
            line.templates = argv[++i];
        } else {
            return Mistake(std::string("unknown option '") + argument + "'");
        }
    }
    if (words.size() > (packing ? 2u : 1u)) {
        return Mistake(packing ? "more than one place to pack to: '" + words[1] + "' and '" + words[2] + "'"
                               : "more than one game folder: '" + words[0] + "' and '" + words[1] + "'");
    }
    for (const std::string& word : words) {
        if (word.empty()) {
            return Mistake(&word == &words[0] ? "an empty game folder name" : "an empty name of the place to pack to");
        }
    }
    line.gameDir = words.empty() ? "" : words[0];
    line.packOut = words.size() > 1 ? words[1] : "";
    if (packing && line.watch) {
        return Mistake("--watch runs a game; --pack makes a package of it: not both");
    }
    if (line.zip && line.packKind != "web") {
        return Mistake("--zip goes with --pack web");
    }
    if (line.lowPower && packing && line.packKind != "web") {
        return Mistake("--low-power goes with --pack web, or with a game run");
    }
    if (!line.templates.empty() && !packing) {
        return Mistake("--templates goes with --pack");
    }
    // Asking for help or the version is answered whatever else was given,
    // once the whole line is known to make sense.
    if (askedHelp) {
        line.action = CommandLine::Action::Help;
    } else if (askedVersion) {
        line.action = CommandLine::Action::Version;
    } else if (packing) {
        if (line.gameDir.empty()) {
            return Mistake("--pack needs the game's folder");
        }
        line.action = CommandLine::Action::Pack;
    }
    return line;
}

std::string UsageText(const char* guide) {
    const std::string grid = std::to_string(kGridColumns) + " x " + std::to_string(kGridRows);
    return "Usage: gridhost [OPTIONS] [GAME_DIR]\n"
           "       gridhost --pack web|windows [--zip] [--trace] [--low-power] GAME_DIR [OUT]\n"
           "Runs the Lua game in GAME_DIR, by default the current folder: its\n"
           "FilesToLoad.lua defines Update(dt) and Draw(), on an " + grid + " grid.\n"
           "\n"
           "Options:\n"
           "  --watch      run the game again from the start whenever one of its\n"
           "               .lua files, or a file it loaded, is saved\n"
           "  --trace      show the Lua stack traceback, and hints, in every error box\n"
           "  --low-power  wait between the game's steps and frames, at the same\n"
           "               times, instead of keeping a processor busy\n"
           "  -h, --help   show this help and end\n"
           "  --version    show the version and end\n"
           "\n"
           "Sharing a game:\n"
           "  --pack web   make OUT (by default NAME-web here) a web site that plays\n"
           "               the game; with --zip also OUT.zip, to upload; with\n"
           "               --trace its error boxes show the traceback, with\n"
           "               --low-power its program waits as above\n"
           "  --pack windows  make OUT (by default NAME-windows-x86_64.zip here)\n"
           "               a zip that plays the game on Windows\n"
           "  --templates DIR  pack the web program, or gridhost.exe, of DIR instead\n"
           "               of the one installed with gridhost\n"
           "\n"
           "The script author's guide:\n  " +
           guide + "\n";
}
