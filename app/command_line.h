// What the command line asks for: gridhost [OPTIONS] [GAME_DIR]. Pure:
// nothing is printed, no folder is entered.
#pragma once

#include <string>

struct CommandLine {
    enum class Action { Run, Help, Version, Mistake };

    Action action = Action::Run;
    // Run the game again from the start after every save.
    bool watch = false;
    // Tracebacks and hints in every error box.
    bool trace = false;
    // Wait between the loop's passes instead of spinning.
    bool lowPower = false;
    // The folder to run the game in; empty for the current one.
    std::string gameDir;
    // For a mistake: one line naming it, without a newline.
    std::string mistake;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage, ending in a newline: what the program runs, the options and
// where the guide is (`guide`).
std::string UsageText(const char* guide);
