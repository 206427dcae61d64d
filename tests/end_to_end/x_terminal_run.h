// The built program in one real X terminal under a virtual X server of its
// own, driven by xdotool as a user's mouse and keyboard would drive it; the
// game's debug lines are read from a file.
#pragma once

#include <string>
#include <vector>

#include "tests/end_to_end/virtual_display.h"
#include "tests/support/scratch_directory.h"

// Each terminal at the top left of the screen, running the command that
// follows; kitty draws with Mesa's software OpenGL.
inline constexpr char kRxvt[] = "urxvt -geometry 90x30+0+0 -e";
inline constexpr char kXterm[] = "xterm -geometry 90x30+0+0 -e";
inline constexpr char kKitty[] =
    "env LIBGL_ALWAYS_SOFTWARE=1 kitty -o remember_window_size=no -o initial_window_width=800 "
    "-o initial_window_height=500";

std::vector<std::string> Lines(const std::string& text);

// The program running `game` (its start file) in `terminal`; with `script`,
// the shell script that runs it (@ standing for the program, its standard
// error going to err.txt). It has started once a debug line begins with
// `ready`; `endKey`, typed at the end, ends the game if it still runs.
class XTerminalRun {
public:
    XTerminalRun(const std::string& terminal, const std::string& game, const std::string& script = "",
                 const std::string& ready = "ready", const std::string& endKey = "Escape");
    ~XTerminalRun();
    XTerminalRun(const XTerminalRun&) = delete;
    XTerminalRun& operator=(const XTerminalRun&) = delete;

    // Runs a shell command (xdotool, say) on the virtual display.
    std::string Run(const std::string& command);
    // The debug lines since the first that began with `ready`, that one
    // only when it said more.
    std::vector<std::string> Seen();
    // Waits for a debug line beginning with `start`.
    bool WaitFor(const std::string& start);

    VirtualDisplay x;
    ScratchDirectory scratch;
    std::string log;
    bool started = false;

private:
    std::string ready;
    std::string endKey;
};
