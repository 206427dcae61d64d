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

// The options that name a file: "--gif FILE" or "--gif=FILE".
struct FileOption {
    const char* name;
    std::string RecordingOptions::*file;
};

const FileOption kFileOptions[] = {
    {"--record", &RecordingOptions::record},
    {"--replay", &RecordingOptions::replay},
    {"--gif", &RecordingOptions::gif},
    {"--png", &RecordingOptions::png},
    {"--cast", &RecordingOptions::cast},
};

// The recording options that only go with others, and what is wrong when
// they meet.
std::string Conflict(const CommandLine& command, bool packing) {
    const RecordingOptions& line = command.recording;
    const bool pictures = !line.gif.empty() || !line.png.empty() || !line.cast.empty();
    const bool recording = !line.record.empty() || !line.replay.empty();
    if (!line.record.empty() && !line.replay.empty()) {
        return "--record and --replay do not go together: record a new run, or play one back";
    }
    if (command.watch && recording) {
        return "--watch does not go with --record or --replay";
    }
    if (packing && recording) {
        return "--pack makes a package; --record and --replay run the game: not both";
    }
    if ((line.headless || line.check) && line.replay.empty()) {
        return std::string(line.headless ? "--headless" : "--check") + " plays a recording back: it needs --replay FILE";
    }
    if (pictures && !recording) {
        return "pictures are made of a recorded run: --gif, --png and --cast need --record FILE or --replay FILE";
    }
    return "";
}

// Takes argv[i] as one of kFileOptions; returns null if it is none, and
// sets `mistake` when its file is missing.
const FileOption* TakeFileOption(int argc, const char* const* argv, int& i, CommandLine& line, std::string& mistake) {
    const char* argument = argv[i];
    for (const FileOption& option : kFileOptions) {
        const std::size_t length = std::strlen(option.name);
        std::string file;
        if (std::strcmp(argument, option.name) == 0) {
            file = i + 1 < argc ? argv[++i] : "";
        } else if (std::strncmp(argument, option.name, length) == 0 && argument[length] == '=') {
            file = argument + length + 1;
        } else {
            continue;
        }
        if (file.empty()) {
            mistake = std::string(option.name) + " needs a file name";
        }
        line.recording.*(option.file) = file;
        return &option;
    }
    return nullptr;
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
                                          std::strcmp(argument, "--templates") == 0 ||
                                          std::strcmp(argument, "--attract") == 0);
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
        } else if (std::strcmp(argument, "--attract") == 0) {
            line.attract = argv[++i];
        } else if (std::strcmp(argument, "--headless") == 0) {
            line.recording.headless = true;
        } else if (std::strcmp(argument, "--check") == 0) {
            line.recording.check = true;
        } else {
            std::string mistake;
            if (TakeFileOption(argc, argv, i, line, mistake) == nullptr) {
                return Mistake(std::string("unknown option '") + argument + "'");
            }
            if (!mistake.empty()) {
                return Mistake(mistake);
            }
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
    if (!line.attract.empty() && line.packKind != "web") {
        return Mistake("--attract goes with --pack web");
    }
    const std::string conflict = Conflict(line, packing);
    if (!conflict.empty()) {
        return Mistake(conflict);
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
           "       gridhost --record FILE|--replay FILE [OPTIONS] [GAME_DIR]\n"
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
           "Recording a run:\n"
           "  --record FILE  play as usual and keep the run in the recording FILE\n"
           "  --replay FILE  play the recording FILE back, at its pace\n"
           "  --headless     with --replay: show nothing, and go as fast as it can\n"
           "  --check        with --replay: compare every picture with the recording,\n"
           "                 ending with status 1 where one differs\n"
           "  --gif FILE     with --record or --replay: an animated GIF of the run,\n"
           "  --png FILE     its last picture,\n"
           "  --cast FILE    or an asciicast (v2) of it\n"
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
           "  --attract FILE  with --pack web: the site plays the recording FILE\n"
           "               when it is opened, until a visitor presses a key\n"
           "\n"
           "The script author's guide:\n  " +
           guide + "\n";
}
