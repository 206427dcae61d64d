/*
 * Launches the program in a terminal on its own X display and follows it through files in a
 * scratch directory. The constructor waits for the ready line in the debug log; Run then sends
 * input, while WaitFor and Seen reread the whole log on each call. The destructor takes an empty
 * status.txt to mean the game still runs.
 */
#include "tests/end_to_end/x_terminal_run.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/files.h"

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

XTerminalRun::XTerminalRun(const std::string& terminal, const std::string& game, const std::string& script,
                           const std::string& ready, const std::string& endKey)
    : log(scratch.Path() + "/err.txt"), ready(ready), endKey(endKey) {
    // With no display nothing is launched and started stays false, so the destructor types nothing
    // either.
    if (x.display.empty()) {
        return;
    }
    WriteFile(scratch.Path() + "/FilesToLoad.lua", game);
    // X's own key repeat, as it stands by default: first after 660 ms,
    // then 25 a second.
    Run("xset r on; xset r rate 660 25");
    std::string inner = "cd '" + scratch.Path() + "' && " + GridhostProgram() + " 2>err.txt; echo $? > status.txt";
    if (!script.empty()) {
        std::string text = script;
        // Only the first @ is replaced, and a script without one makes replace throw
        // std::out_of_range.
        text.replace(text.find('@'), 1, GridhostProgram() + " 2>err.txt");
        WriteFile(scratch.Path() + "/run.sh", text);
        inner = "cd '" + scratch.Path() + "' && sh run.sh";
    }
    // The & leaves the terminal running behind the test, and timeout ends it after 60 s.
    Run("cd '" + scratch.Path() + "' && timeout 60 " + terminal + " sh -c \"" + inner + "\" >/dev/null 2>&1 &");
    started = WaitFor(ready);
}

XTerminalRun::~XTerminalRun() {
    if (started && ReadFile(scratch.Path() + "/status.txt").empty()) {
        Run("xdotool key " + endKey);
        // Up to 100 waits of 50 ms, so about 5 s for the game to end.
        for (int i = 0; i < 100 && ReadFile(scratch.Path() + "/status.txt").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

std::string XTerminalRun::Run(const std::string& command) {
    return RunCommand("export DISPLAY=" + x.display + "; " + command);
}

std::vector<std::string> XTerminalRun::Seen() {
    std::vector<std::string> lines = Lines(ReadFile(log));
    std::size_t first = 0;
    while (first < lines.size() && lines[first].compare(0, ready.size(), ready) != 0) {
        ++first;
    }
    // A bare "ready" is dropped, but a line such as "up=0 down=0" matched by "up=0 " is kept as
    // the first state.
    const bool onlyReady = first < lines.size() && lines[first] == ready;
    return std::vector<std::string>(lines.begin() + std::min(first + (onlyReady ? 1 : 0), lines.size()), lines.end());
}

bool XTerminalRun::WaitFor(const std::string& start) {
    // Gives up after about 10 s; lines logged before the call match too.
    for (int i = 0; i < 200; ++i) {
        for (const std::string& seen : Lines(ReadFile(log))) {
            if (seen.compare(0, start.size(), start) == 0) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
