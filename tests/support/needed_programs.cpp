/*
 * Finds which of the programs a test relies on are absent from PATH and words the message that
 * names them with their Debian packages. Both public searches look names up in one table and
 * collect the absent ones through AddIfMissing; they differ in how they treat a name the table
 * lacks.
 */
#include "tests/support/needed_programs.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct NeededProgram {
    const char* program;
    const char* package;
};

// What the suite runs, and where Debian has it (scripts/packages/).
const NeededProgram kPrograms[] = {
    {"tmux", "tmux"},
    {"screen", "screen"},
    {"xterm", "xterm"},
    {"urxvt", "rxvt-unicode"},
    {"kitty", "kitty"},
    {"Xvfb", "xvfb"},
    {"xdotool", "xdotool"},
    {"valgrind", "valgrind"},
};

// The match is on the whole name, so a program given with its path is not found. The pointer leads
// into the static table and stays valid.
const NeededProgram* Known(const std::string& program) {
    for (const NeededProgram& known : kPrograms) {
        if (program == known.program) {
            return &known;
        }
    }
    return nullptr;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // An empty PATH entry stands for the current directory, as in a shell.
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

void AddIfMissing(const NeededProgram& needed, std::string& missing) {
    if (OnPath(needed.program)) {
        return;
    }
    if (!missing.empty()) {
        missing += ", ";
    }
    missing += std::string(needed.program) + " (Debian package " + needed.package + ")";
}

}  // namespace

std::string MissingPrograms(std::initializer_list<std::string> programs) {
    std::string missing;
    for (const std::string& program : programs) {
        const NeededProgram* needed = Known(program);
        if (needed == nullptr) {
            // An unknown name fails the test, so a misspelt one can't pass for installed; the loop
            // still checks the rest.
            ADD_FAILURE() << program << " is not in the table of needed programs";
            continue;
        }
        AddIfMissing(*needed, missing);
    }
    return missing;
}

std::string MissingProgramsOf(const std::string& command) {
    std::string missing;
    std::istringstream words(command);
    std::string word;
    while (words >> word) {
        // Other words of the command, such as options, are passed over without complaint.
        if (const NeededProgram* needed = Known(word)) {
            AddIfMissing(*needed, missing);
        }
    }
    return missing;
}

bool ProgramsRequired() {
    const char* value = std::getenv("GRIDHOST_REQUIRE_PROGRAMS");
    // Unset, empty and "0" mean no; any other value means yes, even "no".
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}
