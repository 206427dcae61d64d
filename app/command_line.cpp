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

// The options that only go with others, and what is wrong when they meet.
std::string Conflict(const CommandLine& command) {
    const RecordingOptions& line = command.recording;
    const bool pictures = !line.gif.empty() || !line.png.empty() || !line.cast.empty();
    if (!line.record.empty() && !line.replay.empty()) {
        return "--record and --replay do not go together: record a new run, or play one back";
    }
    if (command.watch && (!line.record.empty() || !line.replay.empty())) {
        return "--watch does not go with --record or --replay";
    }
    if ((line.headless || line.check) && line.replay.empty()) {
        return std::string(line.headless ? "--headless" : "--check") + " plays a recording back: it needs --replay FILE";
    }
    if (pictures && line.record.empty() && line.replay.empty()) {
        return "pictures are made of a recorded run: --gif, --png and --cast need --record FILE or --replay FILE";
    }
    return "";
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
        } else if (std::strcmp(argument, "--headless") == 0) {
            line.recording.headless = true;
        } else if (std::strcmp(argument, "--check") == 0) {
            line.recording.check = true;
        } else {
            const FileOption* named = nullptr;
            std::string file;
            bool given = false;
            for (const FileOption& option : kFileOptions) {
                const std::size_t length = std::strlen(option.name);
                if (std::strcmp(argument, option.name) == 0) {
                    named = &option;
                    if (i + 1 < argc) {
                        file = argv[++i];
                        given = true;
                    }
                } else if (std::strncmp(argument, option.name, length) == 0 && argument[length] == '=') {
                    named = &option;
                    file = argument + length + 1;
                    given = true;
                }
            }
            if (named == nullptr) {
                return Mistake(std::string("unknown option '") + argument + "'");
            }
            if (!given || file.empty()) {
                return Mistake(std::string(named->name) + " needs a file name");
            }
            line.recording.*(named->file) = file;
        }
    }
    const std::string conflict = Conflict(line);
    if (!conflict.empty()) {
        return Mistake(conflict);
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
           "  --watch        run the game again from the start whenever one of its\n"
           "                 .lua files, or a file it loaded, is saved\n"
           "  --trace        show the Lua stack traceback, and hints, in every error box\n"
           "  --record FILE  play as usual and keep the run in the recording FILE\n"
           "  --replay FILE  play the recording FILE back, at its pace\n"
           "  --headless     with --replay: show nothing, and go as fast as it can\n"
           "  --check        with --replay: compare every picture with the recording,\n"
           "                 ending with status 1 where one differs\n"
           "  --gif FILE     with --record or --replay: an animated GIF of the run,\n"
           "  --png FILE     its last picture,\n"
           "  --cast FILE    or an asciicast (v2) of it\n"
           "  --help         show this help and end\n"
           "  --version      show the version and end\n"
           "\n"
           "The script author's guide:\n  " +
           guide + "\n";
}
