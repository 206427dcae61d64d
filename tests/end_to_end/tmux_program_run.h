// What the tmux tests of the built program share: the terminal's modes
// as tmux reports them, a probe game that shows what it sees, the program
// run on a script in a pane, and a row of the pane read back.
#pragma once

#include <memory>
#include <string>
#include <unistd.h>

#include "tests/support/pty_child.h"
#include "tests/end_to_end/tmux_pane.h"

inline constexpr char kNormalModes[] = "alt=0 cursor=1 mouse=0 motion=0 sgr=0 keypad=0 wrap=1";
inline constexpr char kPictureModes[] = "alt=1 cursor=0 mouse=1 motion=1 sgr=1 keypad=0 wrap=0";

// A game that shows what it sees: presses counted, the cursor as '@', and
// the second row as "E<enters> X<escapes> C<clicks> L<left> R<right> P<x>,<y>".
// It ends on its third Escape press.
inline constexpr char kProbe[] = R"(
local enters, escapes, clicks = 0, 0, 0
function Update()
  if IsEnterPressed() then enters = enters + 1 end
  if IsEscapePressed() then escapes = escapes + 1 end
  if IsLeftMouseClicked() then clicks = clicks + 1 end
  if escapes >= 3 then return true end
end
function Draw()
  Clear()
  local x, y = GetCursorPosition()
  local s = string.format("E%d X%d C%d L%s R%s P%d,%d", enters, escapes, clicks,
    tostring(IsLeftMousePressed()), tostring(IsRightMousePressed()), x, y)
  for i = 1, #s do DrawSquare(i, 2, s:sub(i, i), Colors.White, Colors.Black) end
  DrawSquare(x, y, "@", Colors.Yellow, Colors.Blue)
end
)";

// The program on `script`, in a shell command `before` + program + `after`.
struct ProgramRun {
    explicit ProgramRun(const std::string& script, const std::string& before = "", const std::string& after = "")
        : scratch(), directory(scratch.Path()) {
        WriteFile(directory + "/FilesToLoad.lua", script);
        pane.reset(new TmuxPane(directory, before + GridhostProgram() + after, 90, 30));
    }
    ScratchDirectory scratch;
    const std::string& directory;
    // Gone before the directory it runs in.
    std::unique_ptr<TmuxPane> pane;
};

inline std::string Row(TmuxPane& pane, int row) {
    const std::string screen = pane.Capture();
    std::size_t start = 0;
    for (int i = 0; i < row && start != std::string::npos; ++i) {
        start = screen.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    if (start == std::string::npos) {
        return "";
    }
    return screen.substr(start, screen.find('\n', start) - start);
}

inline bool WaitForRow(TmuxPane& pane, int row, const std::string& prefix, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (Row(pane, row).compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
        usleep(20 * 1000);
    }
    return false;
}

// Without release reports a key's bytes in quick succession are the key
// held down and repeating: one press; bytes as far apart as a hand taps, or
// sent together with nothing after them, are a press each.
inline void SendApart(TmuxPane& pane, const char* bytes) {
    pane.SendBytes(bytes);
    usleep(150 * 1000);
}
