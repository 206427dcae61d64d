// What the command line asks for: gridhost [OPTIONS] [GAME_DIR], or
// gridhost --pack web|windows [OPTIONS] GAME_DIR [OUT]. Pure: nothing is
// printed, no folder is entered.
#pragma once

#include <string>

#include "app/recording_options.h"

struct CommandLine {
    enum class Action { Run, Pack, Help, Version, Mistake };

    Action action = Action::Run;
    // Run the game again from the start after every save.
    bool watch = false;
    // Tracebacks and hints in every error box.
    bool trace = false;
    // Wait between the loop's passes instead of spinning (for --pack web:
    // the site's program does).
    bool lowPower = false;
    // The folder to run the game in; empty for the current one. To pack:
    // the game's folder, given.
    std::string gameDir;
    // --pack: "web" or "windows"; where the package goes (empty for its
    // default); --zip; --templates DIR.
    std::string packKind;
    std::string packOut;
    bool zip = false;
    std::string templates;
    // --attract FILE: the recording a site plays when it is opened.
    std::string attract;
    // Recordings and pictures of the run.
    RecordingOptions recording;
    // For a mistake: one line naming it, without a newline.
    std::string mistake;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage, ending in a newline: what the program runs, the options and
// where the guide is (`guide`).
std::string UsageText(const char* guide);
